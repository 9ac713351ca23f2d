/*
 * Shows the quick corrections as buttons and turns clicks into signals for the owner. The group
 * switch and the three channel buttons are bound to fields of the first parameter block, which
 * fillParams writes and loadParams reads. Strength and exposure are not bound: their buttons show
 * what they are given. loadParams, applyDetection and setQuickCorrectValue block the panel's
 * signals, so showing a value is not reported as an edit. Sync, copy, paste and skip run the
 * actions handed in by setActions.
 */
#include "panels/strength/quickcorrectwidget.h"

#include <algorithm>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QSettings>

#include "model/qvtlparams.h"
#include "panels/base/panelresources.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"
#include "ui_quickcorrectwidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");
const QString expandKey = QStringLiteral("ShowQuickCorrectionsTool");

// Limits what the exposure button shows: 180 becomes 150 and -120 becomes -100.
int clampExposure(int value) {
  return std::clamp(value, -100, 150);
}

void trigger(QAction *action) {
  if (action != nullptr)
    action->activate(QAction::Trigger);
}

} // namespace

QuickCorrectWidget::QuickCorrectWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::QuickCorrectWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  QFile sheet(QStringLiteral(":/Style/quickcorrect-styles.css"));
  if (sheet.open(QIODevice::ReadOnly))
    setStyleSheet(QString::fromUtf8(sheet.readAll()));

  auto *expand = new QAction(this);
  expand->setCheckable(true);
  expand->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Expanded when nothing is stored yet. Button, box, arrow and action are all set before they are
  // connected, so restoring the state does not write it back.
  const bool expanded = QSettings().value(expandKey, true).toBool();
  m_ui->showButton->setChecked(expanded);
  m_ui->groupBox->setVisible(expanded);
  m_ui->showButton->setArrowType(expanded ? Qt::DownArrow : Qt::LeftArrow);
  expand->setChecked(expanded);
  connect(m_ui->showButton, &QAbstractButton::toggled, expand, &QAction::setChecked);
  connect(expand, &QAction::toggled, m_ui->showButton, &QAbstractButton::setChecked);
  connect(expand, &QAction::toggled, this, [this](bool on) {
    m_ui->showButton->setArrowType(on ? Qt::DownArrow : Qt::LeftArrow);
    QSettings().setValue(expandKey, on);
  });
  addAction(expand);

  m_bindings.addSwitch(m_ui->quickCorrectionsRadioButton, &VTLParams::bGroupQuickCorrect);
  m_bindings.addValueButton(m_ui->redChannelButton, &VTLParams::iDeltaR);
  m_bindings.addValueButton(m_ui->greenChannelButton, &VTLParams::iDeltaG);
  m_bindings.addValueButton(m_ui->blueChannelButton, &VTLParams::iDeltaB);
  // A switch is one step of its own, never merged into a drag.
  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { emit changed(moving); });
  setGroupSwitch(m_ui->quickCorrectionsRadioButton);
  for (QWidget *button :
       {static_cast<QWidget *>(m_ui->strengthBigButton), static_cast<QWidget *>(m_ui->exposureBigButton),
        static_cast<QWidget *>(m_ui->redChannelButton), static_cast<QWidget *>(m_ui->greenChannelButton),
        static_cast<QWidget *>(m_ui->blueChannelButton), static_cast<QWidget *>(m_ui->skipButton),
        static_cast<QWidget *>(m_ui->syncButton), static_cast<QWidget *>(m_ui->copyButton),
        static_cast<QWidget *>(m_ui->pasteButton)})
    addControlGroup({button});

  struct ValueButton {
    ModifierButton *button;
    QString caption;
    QuickCorrectAction action;
  };
  const ValueButton buttons[] = {
      {m_ui->strengthBigButton, tr("Strength"), QuickCorrectAction::Strength},
      {m_ui->exposureBigButton, tr("Exposure"), QuickCorrectAction::Exposure},
      {m_ui->redChannelButton, QStringLiteral("R"), QuickCorrectAction::Red},
      {m_ui->greenChannelButton, QStringLiteral("G"), QuickCorrectAction::Green},
      {m_ui->blueChannelButton, QStringLiteral("B"), QuickCorrectAction::Blue},
  };
  for (const ValueButton &value : buttons) {
    // Only %1 is filled in here, so the button gets "Strength: %2" with %2 left open.
    value.button->setFormat(QStringLiteral("%1: %2").arg(value.caption));
    // Copied for the lambda, because the array is gone once the constructor returns.
    const QuickCorrectAction action = value.action;
    connect(value.button, &ModifierButton::clicked, this,
            [this, action](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
              // The request goes out first, so a directly connected receiver has dealt with it
              // before the change is reported.
              emit quickCorrectChanged(action, button, modifiers);
              emit changed(false);
            });
  }
  m_ui->content->layout()->setContentsMargins(0, 0, 7, 6);
}

QuickCorrectWidget::~QuickCorrectWidget() {
  delete m_ui;
}

void QuickCorrectWidget::showExposure(int value) {
  m_ui->exposureBigButton->setValue(clampExposure(value));
}

// Without a first block there is nothing to write to, so null or empty parameters are left alone.
// Strength and exposure are not written here, as they have no binding.
void QuickCorrectWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  m_bindings.fill(params->block(0));
}

void QuickCorrectWidget::loadParams(const QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  const bool wasBlocked = blockSignals(true);
  const VTLParams &block = params->block(0);
  m_bindings.load(block);
  // Set apart from the bindings, since the exposure shown comes from the detection helper and is
  // clamped.
  showExposure(m_detectedExposure.shown(block));
  // Puts back the earlier state instead of false, so a caller that had already blocked the panel
  // keeps it blocked.
  blockSignals(wasBlocked);
}

void QuickCorrectWidget::applyDetection(const QVTLParams *params, const VTLDetector *detector) {
  const bool wasBlocked = blockSignals(true);
  // Without a value from the detection the button keeps what it shows.
  if (const std::optional<int> value = m_detectedExposure.apply(params, detector))
    showExposure(*value);
  blockSignals(wasBlocked);
}

void QuickCorrectWidget::setQuickCorrectValue(int type, int value) {
  const bool wasBlocked = blockSignals(true);
  ModifierButton *buttons[] = {m_ui->strengthBigButton, m_ui->exposureBigButton, m_ui->redChannelButton,
                               m_ui->greenChannelButton, m_ui->blueChannelButton};
  // Types follow the array: 0 strength, 1 exposure, 2 red, 3 green, 4 blue; others are ignored.
  // Exposure takes its own way to be clamped, so type 1 with 200 shows 150.
  if (type == 1)
    showExposure(value);
  else if (type >= 0 && type < 5)
    buttons[type]->setValue(value);
  blockSignals(wasBlocked);
}

// An action left null makes its button do nothing.
void QuickCorrectWidget::setActions(QAction *sync, QAction *copy, QAction *paste, QAction *skip) {
  m_sync = sync;
  m_copy = copy;
  m_paste = paste;
  m_skip = skip;
}

// Qt connects this slot by its name during setupUi, as it does the click slots below, so a control
// and its slot must be renamed together.
void QuickCorrectWidget::on_quickCorrectionsRadioButton_toggled(bool checked) {
  m_ui->helpButton->setIcon(QIcon(checked ? questionOn : questionOff));
}

void QuickCorrectWidget::on_helpButton_clicked() {
  openHelpPage(helpPageUrl(QStringLiteral("quickcorrectiongroup")));
}

void QuickCorrectWidget::on_syncButton_clicked() {
  trigger(m_sync);
}

void QuickCorrectWidget::on_copyButton_clicked() {
  trigger(m_copy);
}

void QuickCorrectWidget::on_pasteButton_clicked() {
  trigger(m_paste);
}

void QuickCorrectWidget::on_skipButton_clicked() {
  trigger(m_skip);
}
