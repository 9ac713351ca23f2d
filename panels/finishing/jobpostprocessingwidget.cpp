/*
 * Turns six buttons into one signal: the slot of each emits jobPostprocessingAction with its own
 * enum value, and whoever receives the signal does the work. No choice is remembered here. The
 * slots are connected by name in setupUi, so a slot and its button in the form must be renamed
 * together.
 */
#include "panels/finishing/jobpostprocessingwidget.h"

#include <QIcon>

#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "ui_jobpostprocessingwidget.h"

JobPostprocessingWidget::JobPostprocessingWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::JobPostprocessingWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  m_ui->content->layout()->setContentsMargins(0, 6, 9, 0);
}

JobPostprocessingWidget::~JobPostprocessingWidget() {
  delete m_ui;
}

// The switch only changes the help icon here; the action slots below do not consult it.
void JobPostprocessingWidget::on_jobPostprocessingRadioButton_toggled(bool checked) {
  m_ui->helpButton->setIcon(QIcon(checked ? QStringLiteral(":/icons/presetviews/question-on.svg")
                                          : QStringLiteral(":/icons/panels/question-off.svg")));
}

void JobPostprocessingWidget::on_helpButton_clicked() {
  openHelpPage(helpPageUrl(QStringLiteral("quickcorrectiongroup")));
}

void JobPostprocessingWidget::on_syncAllToCurrentButton_clicked() {
  emit jobPostprocessingAction(JobPostrpocessAction::SyncAllToCurrent);
}

void JobPostprocessingWidget::on_syncAllToRGBButton_clicked() {
  emit jobPostprocessingAction(JobPostrpocessAction::SyncAllToRGB);
}

void JobPostprocessingWidget::on_syncAllToAverageButton_clicked() {
  emit jobPostprocessingAction(JobPostrpocessAction::SyncAllToAverage);
}

// The capital U has to match the button's object name, since Qt compares names case-sensitively
// when it connects slots.
void JobPostprocessingWidget::on_UnSyncAllButton_clicked() {
  emit jobPostprocessingAction(JobPostrpocessAction::UnsyncAll);
}

void JobPostprocessingWidget::on_syncOneButton_clicked() {
  emit jobPostprocessingAction(JobPostrpocessAction::SyncOne);
}

void JobPostprocessingWidget::on_unsyncOneButton_clicked() {
  emit jobPostprocessingAction(JobPostrpocessAction::UnsyncOne);
}
