#include "panels/colour/colorwidget.h"

#include <cmath>

#include <QAction>
#include <QIcon>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_colorwidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

// The engine's tint method of each combo entry (Minimum, Default, Stronger, Maximum).
const int tintMethods[] = {2, 1, 0, 3};
constexpr int defaultTintMethod = 1;
constexpr int defaultTintIndex = 1;

// Tint strength: the control shows 0..100 for a stored 0..1.5.
constexpr double tintStep = 0.015;

int tintMethodOf(int index) {
  return index >= 0 && index < 4 ? tintMethods[index] : defaultTintMethod;
}

int tintIndexOf(int method) {
  for (int i = 0; i < 4; ++i)
    if (tintMethods[i] == method)
      return i;
  return defaultTintIndex;
}

int tintValueOf(float scale) {
  const float percent = scale * 100.0f;
  return static_cast<int>(std::lround(static_cast<double>(percent) / 1.5));
}

// The key of the combo's current look; no look, or the "None" entry, gives the null key.
LutKey currentKey(const QComboBox *combo) {
  LutKey key;
  const QVariant data = combo->currentData(Qt::UserRole);
  if (!data.isNull())
    key = guidFromHex(data.toString().toUtf8().toStdString());
  return key;
}

void selectKey(QComboBox *combo, const LutKey &key) {
  if (key.isNone())
    return;
  const int index = combo->findData(QString::fromStdString(guidToHex(key)), Qt::UserRole,
                                    Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

} // namespace

ColorWidget::ColorWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::ColorWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  m_ui->comboBoxTint->addItem(tr("Minimum"));
  m_ui->comboBoxTint->addItem(tr("Default"));
  m_ui->comboBoxTint->addItem(tr("Stronger"));
  m_ui->comboBoxTint->addItem(tr("Maximum"));

  setFieldRange(m_ui->vibrancySlider, m_ui->vibrancySpinBox, &VTLParams::TCC);
  setFieldRange(m_ui->colorVibrancySlider, m_ui->colorVibrancySpinBox, &VTLParams::iBuiltinOutLutVibrancy);
  setFieldRange(m_ui->fidelitySlider, m_ui->fidelitySpinBox, &VTLParams::iFidelity);
  setFieldRange(m_ui->tintCorrectionSlider, m_ui->tintCorrectionSpinBox, &VTLParams::tintScale,
                1.0 / tintStep);
  // The look strengths keep the form's 0..100: the shared look-strength field allows 200, which the
  // colour looks are not offered at.

  installWheelFilters();
  setGroupSwitch(m_ui->colorRadioButton);
  setFollowsAutoCollapse(true);
  addControlGroup({m_ui->vibrancyCheckBox, m_ui->vibrancySlider, m_ui->vibrancySpinBox});
  addControlGroup({m_ui->fidelityCheckBox, m_ui->fidelityFrame, m_ui->standardButton, m_ui->vividButton,
                   m_ui->fidelitySlider, m_ui->fidelitySpinBox});
  addControlGroup({m_ui->tintCorrectionCheckBox, m_ui->tintCorrectionSlider, m_ui->tintCorrectionSpinBox,
                   m_ui->comboBoxTint});
  addControlGroup({m_ui->colorVibrancyCheckBox, m_ui->colorVibrancySlider, m_ui->colorVibrancySpinBox});
  addControlGroup({m_ui->skyEnhancementCheckBox, m_ui->skyEnhancementSpinBox, m_ui->skyEnhancementSlider,
                   m_ui->comboBoxSky});
  addControlGroup({m_ui->foliageEnhancementCheckBox, m_ui->foliageEnhancementSpinBox,
                   m_ui->foliageEnhancementSlider, m_ui->comboBoxFoliage,
                   m_ui->foliageEnhancementSpinBoxBrown, m_ui->foliageEnhancementSliderBrown,
                   m_ui->comboBoxFoliageBrown});

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_K));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowColorTool"), m_expandAction, m_ui->showButton);

  auto still = [this] { emit changed(false); };
  for (QAbstractButton *box : {static_cast<QAbstractButton *>(m_ui->colorRadioButton),
                               static_cast<QAbstractButton *>(m_ui->vibrancyCheckBox),
                               static_cast<QAbstractButton *>(m_ui->colorVibrancyCheckBox),
                               static_cast<QAbstractButton *>(m_ui->fidelityCheckBox),
                               static_cast<QAbstractButton *>(m_ui->tintCorrectionCheckBox),
                               static_cast<QAbstractButton *>(m_ui->skyEnhancementCheckBox),
                               static_cast<QAbstractButton *>(m_ui->foliageEnhancementCheckBox)})
    connect(box, &QAbstractButton::toggled, this, still);
  for (QComboBox *combo :
       {m_ui->comboBoxTint, m_ui->comboBoxSky, m_ui->comboBoxFoliage, m_ui->comboBoxFoliageBrown})
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, still);
  connect(m_ui->fidelityButtonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
          still);
  // From the event loop, so that the owner reads both controls of a pair in step.
  for (SliderWrapper *slider :
       {m_ui->vibrancySlider, m_ui->colorVibrancySlider, m_ui->fidelitySlider, m_ui->tintCorrectionSlider,
        m_ui->skyEnhancementSlider, m_ui->foliageEnhancementSlider, m_ui->foliageEnhancementSliderBrown})
    sliderCommits().watch(slider, [this](int, bool moving) { emit changed(moving); });
  for (SpinBoxWrapper *spin :
       {m_ui->vibrancySpinBox, m_ui->colorVibrancySpinBox, m_ui->fidelitySpinBox, m_ui->tintCorrectionSpinBox,
        m_ui->skyEnhancementSpinBox, m_ui->foliageEnhancementSpinBox, m_ui->foliageEnhancementSpinBoxBrown})
    sliderCommits().watch(spin, [this](int, bool moving) { emit changed(moving); });

  const VTLParams &defaults = defaultParams();
  m_ui->vibrancySlider->setDefaultValue(defaults.TCC + 1);
  m_ui->tintCorrectionSlider->setDefaultValue(static_cast<double>(defaults.tintScale) * 66.66666666666667);
  m_ui->fidelitySlider->setDefaultValue(defaults.iFidelity);
  m_ui->colorVibrancySlider->setDefaultValue(defaults.iBuiltinOutLutVibrancy);
  m_ui->skyEnhancementSlider->setDefaultValue(defaults.iBuiltinInLutSky);
  m_ui->foliageEnhancementSlider->setDefaultValue(defaults.iBuiltinInLutFoliageGreen);
  m_ui->foliageEnhancementSliderBrown->setDefaultValue(defaults.iBuiltinInLutFoliageBrown);

  connect(m_ui->colorRadioButton, &QAbstractButton::toggled, this, &ColorWidget::groupRadioButtonToggled);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &ColorWidget::helpButtonClicked);
}

ColorWidget::~ColorWidget() {
  delete m_ui;
}

void ColorWidget::setSkyLookGroups(const QList<LookGroup *> &groups) {
  m_skyGroups = groups;
  // A rebuilt list is no choice of the user's: it must not reach the photo.
  const bool wasBlocked = blockSignals(true);
  const bool found = fillLookComboBox(groups, m_ui->comboBoxSky, false);
  m_ui->skyEnhancementCheckBox->setCheckable(found);
  blockSignals(wasBlocked);
}

void ColorWidget::setFoliageLookGroups(const QList<LookGroup *> &green, const QList<LookGroup *> &brown) {
  m_greenGroups = green;
  m_brownGroups = brown;
  const bool wasBlocked = blockSignals(true);
  const bool foundBrown = fillLookComboBox(brown, m_ui->comboBoxFoliageBrown, true);
  const bool foundGreen = fillLookComboBox(green, m_ui->comboBoxFoliage, true);
  m_ui->foliageEnhancementCheckBox->setCheckable(foundBrown || foundGreen);
  blockSignals(wasBlocked);
}

void ColorWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  block.bGroupColor = m_ui->colorRadioButton->isChecked();
  block.TCCOn = m_ui->vibrancyCheckBox->isChecked();
  if (block.TCCOn)
    block.TCC = m_ui->vibrancySpinBox->value() - 1;
  block.DCFOn = m_ui->fidelityCheckBox->isChecked();
  if (block.DCFOn) {
    if (m_ui->standardButton->isChecked())
      block.DCF = 0;
    else if (m_ui->vividButton->isChecked())
      block.DCF = 1;
    block.iFidelity = m_ui->fidelitySpinBox->value();
  }
  block.tintOn = m_ui->tintCorrectionCheckBox->isChecked();
  if (block.tintOn) {
    block.tintScale =
        static_cast<float>(static_cast<double>(m_ui->tintCorrectionSpinBox->value()) * tintStep);
    block.tintMethod = tintMethodOf(m_ui->comboBoxTint->currentIndex());
  }
  block.bBuiltinOutLutVibrancy = m_ui->colorVibrancyCheckBox->isChecked();
  if (block.bBuiltinOutLutVibrancy)
    block.iBuiltinOutLutVibrancy = m_ui->colorVibrancySpinBox->value();

  block.bBuiltinInLutSky = m_ui->skyEnhancementCheckBox->isChecked();
  if (block.bBuiltinInLutSky)
    block.guidBuiltinInlutSky = currentKey(m_ui->comboBoxSky);
  block.iBuiltinInLutSky = m_ui->skyEnhancementSlider->value();

  block.bBuiltinInLutFoliage = m_ui->foliageEnhancementCheckBox->isChecked();
  if (block.bBuiltinInLutFoliage) {
    block.guidBuiltinInlutFoliageGreen = currentKey(m_ui->comboBoxFoliage);
    block.guidBuiltinInlutFoliageBrown = currentKey(m_ui->comboBoxFoliageBrown);
  }
  block.iBuiltinInLutFoliageGreen = m_ui->foliageEnhancementSlider->value();
  block.iBuiltinInLutFoliageBrown = m_ui->foliageEnhancementSliderBrown->value();
}

void ColorWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() == 0)
    return;
  const VTLParams &block = params->block(0);
  const bool wasBlocked = blockSignals(true);
  m_ui->colorRadioButton->setChecked(block.bGroupColor);
  m_ui->vibrancyCheckBox->setChecked(block.TCCOn);
  showSliderValue(m_ui->vibrancySlider, m_ui->vibrancySpinBox, block.TCC + 1);

  m_ui->fidelityCheckBox->setChecked(block.DCFOn);
  if (block.DCF == 0)
    m_ui->standardButton->setChecked(true);
  else if (block.DCF == 1)
    m_ui->vividButton->setChecked(true);
  showSliderValue(m_ui->fidelitySlider, m_ui->fidelitySpinBox, block.iFidelity);

  m_ui->tintCorrectionCheckBox->setCheckable(true);
  m_ui->tintCorrectionCheckBox->setChecked(block.tintOn);
  showSliderValue(m_ui->tintCorrectionSlider, m_ui->tintCorrectionSpinBox, tintValueOf(block.tintScale));
  m_ui->comboBoxTint->setCurrentIndex(tintIndexOf(block.tintMethod));

  m_ui->colorVibrancyCheckBox->setChecked(block.bBuiltinOutLutVibrancy);
  showSliderValue(m_ui->colorVibrancySlider, m_ui->colorVibrancySpinBox, block.iBuiltinOutLutVibrancy);

  m_ui->skyEnhancementCheckBox->setChecked(block.bBuiltinInLutSky);
  showSliderValue(m_ui->skyEnhancementSlider, m_ui->skyEnhancementSpinBox, block.iBuiltinInLutSky);
  selectKey(m_ui->comboBoxSky, block.guidBuiltinInlutSky);

  m_ui->foliageEnhancementCheckBox->setChecked(block.bBuiltinInLutFoliage);
  showSliderValue(m_ui->foliageEnhancementSlider, m_ui->foliageEnhancementSpinBox,
                  block.iBuiltinInLutFoliageGreen);
  selectKey(m_ui->comboBoxFoliage, block.guidBuiltinInlutFoliageGreen);
  showSliderValue(m_ui->foliageEnhancementSliderBrown, m_ui->foliageEnhancementSpinBoxBrown,
                  block.iBuiltinInLutFoliageBrown);
  selectKey(m_ui->comboBoxFoliageBrown, block.guidBuiltinInlutFoliageBrown);
  blockSignals(wasBlocked);
}

void ColorWidget::applyDetection(const QVTLParams *, const VTLDetector *detector) {
  const ControlsUpdate update(sliderCommits());
  if (detector == nullptr)
    return;
  const bool wasBlocked = blockSignals(true);
  const bool tint = detector->tintDetected;
  m_ui->tintDetectionLabel->setText(tint ? tr("Tint has been detected") : tr("No tint detected."));
  const bool checkable = m_ui->comboBoxTint->isVisible() || tint;
  if (!checkable) {
    // Unchecked without a toggle, so the feature's controls are greyed out here.
    const bool boxBlocked = m_ui->tintCorrectionCheckBox->blockSignals(true);
    m_ui->tintCorrectionCheckBox->setChecked(false);
    m_ui->tintCorrectionCheckBox->blockSignals(boxBlocked);
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->tintCorrectionSlider),
          static_cast<QWidget *>(m_ui->tintCorrectionSpinBox), static_cast<QWidget *>(m_ui->comboBoxTint),
          static_cast<QWidget *>(m_ui->tintDetectionLabel)})
      control->setEnabled(false);
  }
  m_ui->tintCorrectionCheckBox->setCheckable(checkable);
  blockSignals(wasBlocked);
}

void ColorWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("colorgroup")));
}

void ColorWidget::groupRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? questionOn : questionOff));
}
