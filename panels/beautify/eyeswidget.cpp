#include "panels/beautify/eyeswidget.h"

#include <QAction>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelwidth.h"
#include "panels/beautify/beautifyresources.h"
#include "panels/beautify/panelnotices.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_eyeswidget.h"

namespace {

// The catchlight shapes are stored from 1 (umbrella) to 5 (outdoors), the combo counts from 0.
constexpr int firstShape = 1;
constexpr int lastShape = 5;

} // namespace

EyesWidget::EyesWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::EyesWidget) {
  ensureBeautifyResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  setFieldRange(m_ui->enhanceSlider, m_ui->enhanceSpinBox, &VTLParams::fbEyeEnhance);
  setFieldRange(m_ui->enlargeSlider, m_ui->enlargeSpinBox, &VTLParams::fbEyeEnlarge);
  setFieldRange(m_ui->darkCirclesSlider, m_ui->darkCirclesSpinBox, &VTLParams::fbEyeCircles);
  setFieldRange(m_ui->catchlightsSlider, m_ui->catchlightsSpinBox, &VTLParams::fbCatchlight);
  installWheelFilters();
  for (const QString &shape :
       {tr("Umbrella"), tr("Ringlight"), tr("Softbox"), tr("Beauty Dish"), tr("Outdoors")})
    m_ui->catchlightsComboBox->addItem(shape);

  setGroupSwitch(m_ui->eyesRadioButton);
  addControlGroup({m_ui->autoRedeyeCheckBox});
  addControlGroup({m_ui->enhanceCheckBox, m_ui->enhanceSlider, m_ui->enhanceSpinBox});
  addControlGroup({m_ui->enlargeCheckBox, m_ui->enlargeSlider, m_ui->enlargeSpinBox});
  addControlGroup({m_ui->darkCirclesCheckBox, m_ui->darkCirclesSlider, m_ui->darkCirclesSpinBox});
  addControlGroup({m_ui->catchlightsCheckBox, m_ui->catchlightsSlider, m_ui->catchlightsSpinBox,
                   m_ui->catchlightsComboBox});

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_E));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowEyesTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->eyesRadioButton, &QAbstractButton::toggled, this, &EyesWidget::groupRadioButtonToggled);

  const ChangeNotice notice = [this](bool moving) { emit changed(moving); };
  noticeToggles(this,
                {m_ui->eyesRadioButton, m_ui->autoRedeyeCheckBox, m_ui->enhanceCheckBox,
                 m_ui->enlargeCheckBox, m_ui->darkCirclesCheckBox, m_ui->catchlightsCheckBox},
                notice);
  noticeChoices(this, {m_ui->catchlightsComboBox}, notice);
  noticeMoves(
      sliderCommits(),
      {m_ui->enhanceSlider, m_ui->enlargeSlider, m_ui->darkCirclesSlider, m_ui->catchlightsSlider},
      {m_ui->enhanceSpinBox, m_ui->enlargeSpinBox, m_ui->darkCirclesSpinBox, m_ui->catchlightsSpinBox},
      notice);

  const VTLParams &defaults = defaultParams();
  m_ui->enhanceSlider->setDefaultValue(defaults.fbEyeEnhance);
  m_ui->enlargeSlider->setDefaultValue(defaults.fbEyeEnlarge);
  m_ui->darkCirclesSlider->setDefaultValue(defaults.fbEyeCircles);
  m_ui->catchlightsSlider->setDefaultValue(defaults.fbCatchlight);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &EyesWidget::helpButtonClicked);
}

EyesWidget::~EyesWidget() {
  delete m_ui;
}

void EyesWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  block.bGroupEyes = m_ui->eyesRadioButton->isChecked();
  block.redeye = m_ui->autoRedeyeCheckBox->isChecked() ? 1 : 0;
  block.fbEyeEnhanceOn = m_ui->enhanceCheckBox->isChecked();
  if (block.fbEyeEnhanceOn)
    block.fbEyeEnhance = m_ui->enhanceSpinBox->value();
  block.fbEyeEnlargeOn = m_ui->enlargeCheckBox->isChecked();
  if (block.fbEyeEnlargeOn)
    block.fbEyeEnlarge = m_ui->enlargeSpinBox->value();
  block.fbEyeCirclesOn = m_ui->darkCirclesCheckBox->isChecked();
  if (block.fbEyeCirclesOn)
    block.fbEyeCircles = m_ui->darkCirclesSpinBox->value();
  block.fbCatchlightOn = m_ui->catchlightsCheckBox->isChecked();
  if (block.fbCatchlightOn) {
    block.fbCatchlight = m_ui->catchlightsSpinBox->value();
    block.fbCatchlightMode = m_ui->catchlightsComboBox->currentIndex() + 1;
  }
  // A shape the engine does not know never goes back into the photo, even with catchlights off.
  block.fbCatchlightMode = clampedChoice(block.fbCatchlightMode, firstShape, lastShape);
}

void EyesWidget::loadParams(const QVTLParams *params) {
  // Before the signals are blocked: a waiting step is committed first.
  const ControlsUpdate update(sliderCommits());
  if (update.superseded())
    return;
  const bool wasBlocked = blockSignals(true);
  if (params != nullptr && params->count() > 0) {
    const VTLParams &block = params->block(0);
    m_ui->eyesRadioButton->setChecked(block.bGroupEyes);
    m_ui->autoRedeyeCheckBox->setChecked(block.redeye != 0);
    m_ui->enhanceCheckBox->setChecked(block.fbEyeEnhanceOn);
    showSliderValue(m_ui->enhanceSlider, m_ui->enhanceSpinBox, block.fbEyeEnhance);
    m_ui->enlargeCheckBox->setChecked(block.fbEyeEnlargeOn);
    showSliderValue(m_ui->enlargeSlider, m_ui->enlargeSpinBox, block.fbEyeEnlarge);
    m_ui->darkCirclesCheckBox->setChecked(block.fbEyeCirclesOn);
    showSliderValue(m_ui->darkCirclesSlider, m_ui->darkCirclesSpinBox, block.fbEyeCircles);
    m_ui->catchlightsCheckBox->setChecked(block.fbCatchlightOn);
    showSliderValue(m_ui->catchlightsSlider, m_ui->catchlightsSpinBox, block.fbCatchlight);
    m_ui->catchlightsComboBox->setCurrentIndex(clampedChoice(block.fbCatchlightMode, firstShape, lastShape) -
                                               1);
  }
  blockSignals(wasBlocked);
}

void EyesWidget::applyAutoCollapse() {
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->eyesRadioButton->isChecked());
}

void EyesWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("eyesgroup")));
}

void EyesWidget::groupRadioButtonToggled(bool b) {
  showHelpIcon(m_ui->helpButton, b);
}
