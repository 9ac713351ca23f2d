/*
 * Shows and edits sharpening and noise removal in parameter block 0. Switches and levels pass
 * through m_bindings, while the noise combo is handled by hand next to them, as its position is
 * stored in presetNumber. Edits leave as the changed signal; loading and detection results block
 * the panel's signals so that they do not count as edits.
 */
#include "panels/details/detailswidget.h"

#include <QAction>
#include <QIcon>

#include "model/qvtlparams.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_detailswidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

} // namespace

DetailsWidget::DetailsWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::DetailsWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  // The order is part of the stored data, as fillParams writes the entry's position: Night is 2.
  m_ui->noiseComboBox->addItem(tr("Default"));
  m_ui->noiseComboBox->addItem(tr("Portrait"));
  m_ui->noiseComboBox->addItem(tr("Night"));
  m_ui->noiseComboBox->addItem(tr("Camera Phone"));
  m_ui->noiseComboBox->addItem(tr("Strongest"));

  m_bindings.addSwitch(m_ui->detailsRadioButton, &VTLParams::bGroupDetails);
  m_bindings.addSwitch(m_ui->sharpeningCheckBox, &VTLParams::sharpenOn);
  // The factor 100 turns a stored 0.35 into a shown 35.
  m_bindings.addLevel(m_ui->sharpeningSlider, m_ui->sharpeningSpinBox, &VTLParams::shrp_scal_1,
                      &VTLParams::sharpenOn, 100.0);
  m_bindings.addSwitch(m_ui->noiseCheckBox, &VTLParams::noiseRemovalOn);
  m_bindings.addLevel(m_ui->strengthSlider2, m_ui->strengthSpinBox, &VTLParams::noiseStrength);
  m_bindings.addLevel(m_ui->detailsSlider, m_ui->detailsSpinBox, &VTLParams::noiseDetail);
  installWheelFilters();
  setGroupSwitch(m_ui->detailsRadioButton);
  setFollowsAutoCollapse(true);
  addControlGroup({m_ui->sharpeningCheckBox, m_ui->sharpeningSlider, m_ui->sharpeningSpinBox});
  addControlGroup({m_ui->noiseCheckBox, m_ui->noiseComboBox, m_ui->strengthSlider2, m_ui->strengthSpinBox,
                   m_ui->detailsSlider, m_ui->detailsSpinBox});

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_D));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowDetailsTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->detailsRadioButton, &QAbstractButton::toggled, this, &DetailsWidget::groupRadioButtonToggled);

  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { emit changed(moving); });
  // The combo has no row in the bindings, so its notice is connected here, after the entries were
  // added, since adding the first one changes the index.
  connect(m_ui->noiseComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this] { emit changed(false); });
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &DetailsWidget::helpButtonClicked);
}

DetailsWidget::~DetailsWidget() {
  delete m_ui;
}

void DetailsWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  m_bindings.fill(block);
  // A preset number the noise step knows only; with none selected the stored one stays.
  const int preset = m_ui->noiseComboBox->currentIndex();
  // Tests the switch that fill has just written into the block, so the preset follows the box as
  // it stands now and is left alone while noise removal is off.
  if (block.noiseRemovalOn && preset >= 0)
    block.presetNumber = preset;
}

void DetailsWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() == 0)
    return;
  const VTLParams &block = params->block(0);
  const bool wasBlocked = blockSignals(true);
  m_bindings.load(block);
  // A number beyond the entries leaves the combo without a selection, index -1, and fillParams
  // then keeps the stored number.
  m_ui->noiseComboBox->setCurrentIndex(block.presetNumber);
  blockSignals(wasBlocked);
}

// Sets the noise label and locks the noise controls when no noise was found; sharpening is not
// addressed. Without a detector nothing changes.
void DetailsWidget::applyDetection(const QVTLParams *, const VTLDetector *detector) {
  const ControlsUpdate update(sliderCommits());
  if (detector == nullptr)
    return;
  const bool wasBlocked = blockSignals(true);
  const bool noise = detector->noiseDetected;
  m_ui->noiseDetectedLabel->setText(noise ? tr("Noise has been detected.")
                                          : tr("No noise has been detected."));
  m_ui->noiseCheckBox->setEnabled(noise);
  // Making the box uncheckable also drops its tick, and Qt emits no toggled for that.
  m_ui->noiseCheckBox->setCheckable(noise);
  m_ui->groupBox->setEnabled(noise);
  if (!noise)
    m_ui->noiseComboBox->setEnabled(true);
  blockSignals(wasBlocked);
}

void DetailsWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("detailsgroup")));
}

void DetailsWidget::groupRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? questionOn : questionOff));
}
