#include "panels/beautify/skinwidget.h"

#include <cmath>

#include <QAction>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelwidth.h"
#include "panels/beautify/beautifyresources.h"
#include "panels/beautify/panelnotices.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_skinwidget.h"

namespace {

// Infrared removal shows 0..100 for a stored 0..1; rounded, so that a stored 0.53 shows and keeps 53.
int infraredValueOf(float scale) {
  return static_cast<int>(std::lround(static_cast<double>(scale) * 100.0));
}

} // namespace

SkinWidget::SkinWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::SkinWidget) {
  ensureBeautifyResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  setFieldRange(m_ui->smoothSlider, m_ui->smoothSpinBox, &VTLParams::fbSmooth);
  setFieldRange(m_ui->blemishSlider, m_ui->blemishSpinBox, &VTLParams::fbBlemish);
  setFieldRange(m_ui->infraredSlider, m_ui->infraredSpinBox, &VTLParams::skinToneScale, 100.0);
  setFieldRange(m_ui->shineSlider, m_ui->shineSpinBox, &VTLParams::fbDeflash);
  installWheelFilters();
  m_ui->areaComboBox->addItem(tr("Face Only"));
  m_ui->areaComboBox->addItem(tr("Full Body"));
  m_ui->typeComboBox->addItem(tr("Subtle"));
  m_ui->typeComboBox->addItem(tr("Default"));
  m_ui->typeComboBox->addItem(tr("Super Smooth"));

  setGroupSwitch(m_ui->skinRadioButton);
  addControlGroup({m_ui->smoothCheckBox, m_ui->smoothSlider, m_ui->smoothSpinBox, m_ui->areaComboBox,
                   m_ui->typeComboBox});
  addControlGroup({m_ui->blemishCheckBox, m_ui->blemishSlider, m_ui->blemishSpinBox});
  addControlGroup({m_ui->infraredCheckBox, m_ui->infraredSlider, m_ui->infraredSpinBox});
  addControlGroup({m_ui->shineCheckBox, m_ui->shineSlider, m_ui->shineSpinBox});

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_S));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowSkinTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->skinRadioButton, &QAbstractButton::toggled, this, &SkinWidget::groupRadioButtonToggled);

  const ChangeNotice notice = [this](bool moving) { emit changed(moving); };
  noticeToggles(this,
                {m_ui->skinRadioButton, m_ui->smoothCheckBox, m_ui->blemishCheckBox, m_ui->infraredCheckBox,
                 m_ui->shineCheckBox},
                notice);
  noticeChoices(this, {m_ui->areaComboBox, m_ui->typeComboBox}, notice);
  noticeMoves(sliderCommits(),
              {m_ui->smoothSlider, m_ui->blemishSlider, m_ui->infraredSlider, m_ui->shineSlider},
              {m_ui->smoothSpinBox, m_ui->blemishSpinBox, m_ui->infraredSpinBox, m_ui->shineSpinBox}, notice);

  const VTLParams &defaults = defaultParams();
  m_ui->smoothSlider->setDefaultValue(defaults.fbSmooth);
  m_ui->blemishSlider->setDefaultValue(defaults.fbBlemish);
  m_ui->infraredSlider->setDefaultValue(infraredValueOf(defaults.skinToneScale));
  m_ui->shineSlider->setDefaultValue(defaults.fbDeflash);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &SkinWidget::helpButtonClicked);
}

SkinWidget::~SkinWidget() {
  delete m_ui;
}

void SkinWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  block.bGroupSkin = m_ui->skinRadioButton->isChecked();
  block.fbSmoothOn = m_ui->smoothCheckBox->isChecked();
  if (block.fbSmoothOn) {
    block.fbSmooth = m_ui->smoothSpinBox->value();
    block.fbSmoothMode = m_ui->areaComboBox->currentIndex();
    block.fbSmoothType = m_ui->typeComboBox->currentIndex();
  }
  block.fbBlemishOn = m_ui->blemishCheckBox->isChecked();
  if (block.fbBlemishOn)
    block.fbBlemish = m_ui->blemishSpinBox->value();
  block.skinToneCorrectionOn = m_ui->infraredCheckBox->isChecked();
  if (block.skinToneCorrectionOn)
    block.skinToneScale = static_cast<float>(m_ui->infraredSpinBox->value() / 100.0);
  block.fbDeflashOn = m_ui->shineCheckBox->isChecked();
  if (block.fbDeflashOn)
    block.fbDeflash = m_ui->shineSpinBox->value();
}

void SkinWidget::loadParams(const QVTLParams *params) {
  // Before the signals are blocked: a waiting step is committed first.
  const ControlsUpdate update(sliderCommits());
  if (update.superseded())
    return;
  const bool wasBlocked = blockSignals(true);
  if (params != nullptr && params->count() > 0) {
    const VTLParams &block = params->block(0);
    m_ui->skinRadioButton->setChecked(block.bGroupSkin);
    m_ui->smoothCheckBox->setChecked(block.fbSmoothOn);
    showSliderValue(m_ui->smoothSlider, m_ui->smoothSpinBox, block.fbSmooth);
    m_ui->areaComboBox->setCurrentIndex(clampedChoice(block.fbSmoothMode, 0, 1));
    m_ui->typeComboBox->setCurrentIndex(clampedChoice(block.fbSmoothType, 0, 2));
    m_ui->blemishCheckBox->setChecked(block.fbBlemishOn);
    showSliderValue(m_ui->blemishSlider, m_ui->blemishSpinBox, block.fbBlemish);
    m_ui->infraredCheckBox->setChecked(block.skinToneCorrectionOn);
    showSliderValue(m_ui->infraredSlider, m_ui->infraredSpinBox, infraredValueOf(block.skinToneScale));
    m_ui->shineCheckBox->setChecked(block.fbDeflashOn);
    showSliderValue(m_ui->shineSlider, m_ui->shineSpinBox, block.fbDeflash);
  }
  blockSignals(wasBlocked);
}

void SkinWidget::applyAutoCollapse() {
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->skinRadioButton->isChecked());
}

void SkinWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("skingroup")));
}

void SkinWidget::groupRadioButtonToggled(bool b) {
  showHelpIcon(m_ui->helpButton, b);
}
