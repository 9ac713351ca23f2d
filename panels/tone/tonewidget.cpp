/*
 * Shows the tone fields of parameter block 0 and writes the user's choices back into it. Plain
 * switches and levels go through the field bindings, while the exposure strength, its Low, Med and
 * High levels and the mode buttons are handled by hand in fillParams and loadParams. Two flags
 * carry state between clicks and the next fill: one says that the strength was set by hand, the
 * other that a level was just clicked. User changes leave as changed(moving), which is held back
 * while values are loaded or a detection is applied.
 */
#include "panels/tone/tonewidget.h"

#include <QAction>
#include <QIcon>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_tonewidget.h"
#include "widgets/spinboxwrapper.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

} // namespace

ToneWidget::ToneWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::ToneWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  // The strength gets its range here but no binding: fillParams writes it only while exposure is
  // on, and loadParams shows the value that m_detectedExposure gives for the block, which need not
  // be the stored field.
  setFieldRange(m_ui->exposureToneSlider, m_ui->exposureSpinBox, &VTLParams::strength);
  m_bindings.addSwitch(m_ui->toneRadioButton, &VTLParams::bGroupTone);
  m_bindings.addSwitch(m_ui->exposureCheckBox, &VTLParams::exposureOn);
  m_bindings.addSwitch(m_ui->depthCheckBox, &VTLParams::contrastOn);
  m_bindings.addLevel(m_ui->depthSlider, m_ui->depthSpinBox, &VTLParams::contrast, &VTLParams::contrastOn, 100.0);
  m_bindings.addSwitch(m_ui->skinDepthBiasCheckBox, &VTLParams::skinDepthOn);
  m_bindings.addLevel(m_ui->skinDepthBiasSlider, m_ui->skinDepthSpinBox, &VTLParams::skinDepth,
                      &VTLParams::skinDepthOn);
  m_bindings.addSwitch(m_ui->lightDiffusionCheckBox, &VTLParams::lightDiffusionOn);
  m_bindings.addLevel(m_ui->lightDiffusionSlider, m_ui->lightDiffusionSpin, &VTLParams::iLightDiffusion);
  m_bindings.addLevel(m_ui->blackPointSlider, m_ui->blackPointSpin, &VTLParams::iBlackEnhance);
  installWheelFilters();
  setGroupSwitch(m_ui->toneRadioButton);
  setFollowsAutoCollapse(true);

  addControlGroup({m_ui->exposureCheckBox, m_ui->exposureToneSlider, m_ui->exposureSpinBox, m_ui->lowButton,
                   m_ui->medButton, m_ui->highButton, m_ui->blackPointSlider, m_ui->blackPointSpin,
                   m_ui->FAEOff, m_ui->FAEOn});
  addControlGroup({m_ui->depthCheckBox, m_ui->depthSlider, m_ui->depthSpinBox, m_ui->highContrastButton,
                   m_ui->highDefButton});
  addControlGroup({m_ui->skinDepthBiasCheckBox, m_ui->skinDepthBiasSlider, m_ui->skinDepthSpinBox,
                   m_ui->normalButton, m_ui->brightButton});
  addControlGroup({m_ui->lightDiffusionCheckBox, m_ui->lightDiffusionSpin, m_ui->lightDiffusionSlider});

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_T));
  // With the window context the key works wherever the focus is in the window, not just inside
  // this panel.
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowToneTool"), m_expandAction, m_ui->showButton);

  for (QAbstractButton *button :
       {static_cast<QAbstractButton *>(m_ui->lowButton), static_cast<QAbstractButton *>(m_ui->medButton),
        static_cast<QAbstractButton *>(m_ui->highButton)})
    connect(button, &QAbstractButton::clicked, this, [this] {
      // Only a real click gets here, since setChecked() does not emit clicked; loading a block
      // therefore never counts as picking a level. A button also emits clicked before its group
      // emits buttonClicked, so the flags are up to date when the group's report goes out.
      m_exposureModeClicked = true;
      m_manualStrength = false;
    });
  // Pressing the handle is enough to make the strength manual, even before the value moves.
  connect(m_ui->exposureToneSlider, &QAbstractSlider::sliderPressed, this, &ToneWidget::doDisableBASS);
  // Only a value the user typed sets the strength by hand: the box also reports the shown value again
  // when an edit ends without a change.
  connect(m_ui->exposureSpinBox, &SpinBoxWrapper::valueChanged, this, [this](int value) {
    // With 100 shown, a repeated report of 100 is ignored, while a typed 120 is remembered as the
    // shown value and makes the strength manual.
    if (value != m_shownExposure) {
      m_shownExposure = value;
      doDisableBASS();
    }
  });
  connect(m_ui->toneRadioButton, &QAbstractButton::toggled, this, &ToneWidget::groupRadioButtonToggled);

  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { emit changed(moving); });
  // Button clicks are finished changes, so they are reported with moving false.
  auto still = [this] { emit changed(false); };
  for (QButtonGroup *group :
       {m_ui->depthButtonGroup, m_ui->exposureButtonGroup, m_ui->skinDepthButtonGroup, m_ui->FAEButtonGroup})
    connect(group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this, still);
  // From the event loop, so that the owner reads both controls of a pair in step.
  auto moved = [this](int, bool moving) { emit changed(moving); };
  sliderCommits().watch(m_ui->exposureToneSlider, moved);
  sliderCommits().watch(m_ui->exposureSpinBox, moved);

  const VTLParams &defaults = defaultParams();
  m_ui->exposureToneSlider->setDefaultValue(defaults.strength);
  m_ui->blackPointSlider->setValue(defaults.iBlackEnhance);
  m_ui->blackPointSpin->setValue(defaults.iBlackEnhance);

  const QString exposureTip =
      tr("Scales the automatic exposure correction: 100 gives the photo the exposure it needs, 0 none, "
         "150 a quarter more. A photo that needs none stays as it is; for a set change of exposure use "
         "Exposure Value under Preprocessing. A click on Low, Med or High gives the strength back to the "
         "automatic choice.");
  m_ui->exposureToneSlider->setToolTip(exposureTip);
  m_ui->exposureSpinBox->setToolTip(exposureTip);

  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &ToneWidget::helpButtonClicked);
}

ToneWidget::~ToneWidget() {
  delete m_ui;
}

// Shows a strength that does not come from the user. The value is remembered before the spin box
// is set, because the box's valueChanged handler compares against it; in the other order a loaded
// or detected value would be taken for a typed one and switch the automatic choice off.
void ToneWidget::showExposure(int value) {
  m_shownExposure = value;
  m_ui->exposureSpinBox->setValue(value);
  m_ui->exposureToneSlider->setValue(value);
}

// Writes the controls into block 0 and leaves the block alone when there is none. Mode fields
// whose switch is off keep the value they had.
void ToneWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  // Must come first: the exposureOn, contrastOn and skinDepthOn tests below read the switches back
  // from the block.
  m_bindings.fill(block);
  if (block.exposureOn) {
    block.strength = m_ui->exposureSpinBox->value();
    struct Level {
      QAbstractButton *button;
      int aggressive;
      int governor;
    };
    // A fresh click on Med gives aggressive 1, governor 100 and ASSOn true. If the strength is
    // then dragged, the next fill keeps aggressive 1 and leaves the governor as it is, but sets
    // ASSOn to false.
    const Level levels[] = {{m_ui->highButton, 2, 150}, {m_ui->medButton, 1, 100}, {m_ui->lowButton, 0, 50}};
    // Stays false when no level button is checked.
    block.ASSOn = false;
    for (const Level &level : levels) {
      if (!level.button->isChecked())
        continue;
      block.aggressive = level.aggressive;
      // A strength set by hand applies as it is; the level stays the user's choice for later.
      block.ASSOn = !m_manualStrength;
      // The governor follows the level only right after the user picked it.
      if (m_exposureModeClicked)
        block.governor = level.governor;
      break;
    }
    // The click is used up by this fill. While exposure is off this point is not reached, so a
    // click stays pending until a fill with exposure on.
    m_exposureModeClicked = false;
  }
  // Written whether exposure is on or off, unlike the level and the strength.
  block.bFAE = m_ui->FAEOn->isChecked();
  if (block.contrastOn) {
    if (m_ui->highContrastButton->isChecked())
      block.contrastMode = 0;
    else if (m_ui->highDefButton->isChecked())
      block.contrastMode = 1;
  }
  if (block.skinDepthOn) {
    if (m_ui->normalButton->isChecked())
      block.skinDepthBias = 2;
    else if (m_ui->brightButton->isChecked())
      block.skinDepthBias = 3;
  }
}

// Shows block 0 in the controls, the reverse of fillParams. A superseded update or an empty
// parameter set leaves them untouched.
void ToneWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() == 0)
    return;
  const VTLParams &block = params->block(0);
  // Blocks the signals of this panel only. The child controls still emit theirs, so the handlers
  // connected to them run during the load, but changed() does not reach the owner. The earlier
  // state is restored at the end, so a caller's own block survives.
  const bool wasBlocked = blockSignals(true);
  m_bindings.load(block);
  showExposure(m_detectedExposure.shown(block));
  m_ui->FAEOn->setChecked(block.bFAE);
  m_ui->FAEOff->setChecked(!block.bFAE);
  // The level shows with a strength set by hand as well, so that a drag keeps the user's choice.
  m_manualStrength = !block.ASSOn;
  // Indexed by aggressive: 0 is Low, 1 Med and 2 High, matching the table in fillParams. Any other
  // number leaves the checked button as it was.
  QAbstractButton *levels[] = {m_ui->lowButton, m_ui->medButton, m_ui->highButton};
  if (block.aggressive >= 0 && block.aggressive <= 2)
    levels[block.aggressive]->setChecked(true);
  if (block.contrastMode == 0)
    m_ui->highContrastButton->setChecked(true);
  else if (block.contrastMode == 1)
    m_ui->highDefButton->setChecked(true);
  if (block.skinDepthBias == 2)
    m_ui->normalButton->setChecked(true);
  else if (block.skinDepthBias == 3)
    m_ui->brightButton->setChecked(true);
  blockSignals(wasBlocked);
}

void ToneWidget::applyDetection(const QVTLParams *params, const VTLDetector *detector) {
  const ControlsUpdate update(sliderCommits());
  const bool wasBlocked = blockSignals(true);
  // Without a detected value the shown strength stays. With one, showExposure() keeps the manual
  // flag as it is, so a detection does not change who chose the strength.
  if (const std::optional<int> value = m_detectedExposure.apply(params, detector))
    showExposure(*value);
  blockSignals(wasBlocked);
}

void ToneWidget::applyAutoCollapse() {
  // The section opens when its group switch is on and closes when it is off.
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->toneRadioButton->isChecked());
}

// The strength becomes the user's: the automatic selection stops, while the level and the face aware
// choice stay as they are (face aware exposure is part of the exposure the strength scales).
void ToneWidget::doDisableBASS() {
  // Only sets the flag and reports nothing itself; the next fillParams with exposure on turns it
  // into ASSOn false.
  m_manualStrength = true;
}

void ToneWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("tonegroup")));
}

void ToneWidget::groupRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? questionOn : questionOff));
}
