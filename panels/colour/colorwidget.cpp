/*
 * Shows and edits the colour values of parameter block 0. bindFields pairs controls with VTLParams
 * fields, fillParams and loadParams carry values between the two, and a change of a bound control
 * leaves as the changed signal. Whatever the program itself does to the controls, such as loading,
 * new look lists or a detection result, runs with the panel's signals blocked, so that it is not
 * reported as an edit.
 */
#include "panels/colour/colorwidget.h"

#include <vector>

#include <QAction>
#include <QIcon>

#include "model/qvtlparams.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"
#include "ui_colorwidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

// The engine's tint method of each combo entry (Minimum, Default, Stronger, Maximum).
const std::vector<int> tintMethods = {2, 1, 0, 3};

// The tint strength shows 0..100 for a stored 0..1.5: steps of 1.5 percent.
constexpr double tintPercentStep = 1.5;

} // namespace

ColorWidget::ColorWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::ColorWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  // The entries go in before noticeChanges connects further down: the first addItem moves the
  // index from -1 to 0, which would otherwise be reported as a change. Their order has to match
  // tintMethods.
  m_ui->comboBoxTint->addItem(tr("Minimum"));
  m_ui->comboBoxTint->addItem(tr("Default"));
  m_ui->comboBoxTint->addItem(tr("Stronger"));
  m_ui->comboBoxTint->addItem(tr("Maximum"));

  bindFields();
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

  // The notice leaves through a signal of the panel itself, so blocking the panel's signals
  // silences it while the child controls still signal to their own slots.
  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { emit changed(moving); });

  connect(m_ui->colorRadioButton, &QAbstractButton::toggled, this, &ColorWidget::groupRadioButtonToggled);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &ColorWidget::helpButtonClicked);
}

ColorWidget::~ColorWidget() {
  delete m_ui;
}

// Keeps the group pointers for skyLookGroups without owning them: the destructor deletes only the
// form.
void ColorWidget::setSkyLookGroups(const QList<LookGroup *> &groups) {
  m_skyGroups = groups;
  // A rebuilt list is no choice of the user's: it must not reach the photo.
  const bool wasBlocked = blockSignals(true);
  const bool found = fillLookComboBox(groups, m_ui->comboBoxSky, false);
  // Without a look to offer the box cannot be ticked.
  m_ui->skyEnhancementCheckBox->setCheckable(found);
  blockSignals(wasBlocked);
}

void ColorWidget::setFoliageLookGroups(const QList<LookGroup *> &green, const QList<LookGroup *> &brown) {
  m_greenGroups = green;
  m_brownGroups = brown;
  const bool wasBlocked = blockSignals(true);
  const bool foundBrown = fillLookComboBox(brown, m_ui->comboBoxFoliageBrown, true);
  const bool foundGreen = fillLookComboBox(green, m_ui->comboBoxFoliage, true);
  // One list with a look is enough: with no green look but a brown one the box stays usable.
  m_ui->foliageEnhancementCheckBox->setCheckable(foundBrown || foundGreen);
  blockSignals(wasBlocked);
}

// Describes the rows to m_bindings, which fillParams and loadParams then run over. The LevelForm
// objects hold what departs from a plain level; the look strengths of sky, green and brown foliage
// share one.
void ColorWidget::bindFields() {
  FieldBindings::LevelForm lookStrength;
  lookStrength.fromSlider = true;
  lookStrength.wholePhotoRange = true;
  FieldBindings::LevelForm colourRestore;
  colourRestore.shift = 1;
  FieldBindings::LevelForm tintStrength;
  // At 1.5 percent a step, a shown 40 stands for 60 percent, which is a stored 0.6.
  tintStrength.percentStep = tintPercentStep;
  FieldBindings &rows = m_bindings;
  rows.addSwitch(m_ui->colorRadioButton, &VTLParams::bGroupColor);
  rows.addSwitch(m_ui->vibrancyCheckBox, &VTLParams::TCCOn);
  rows.addFormedLevel(m_ui->vibrancySlider, m_ui->vibrancySpinBox, &VTLParams::TCC, &VTLParams::TCCOn,
                      colourRestore);
  rows.addSwitch(m_ui->fidelityCheckBox, &VTLParams::DCFOn);
  // The two buttons act as one choice: standardButton stands for 0 in DCF and vividButton for 1.
  rows.addButtonChoice({{m_ui->standardButton, 0}, {m_ui->vividButton, 1}}, &VTLParams::DCF,
                       &VTLParams::DCFOn);
  rows.addLevel(m_ui->fidelitySlider, m_ui->fidelitySpinBox, &VTLParams::iFidelity, &VTLParams::DCFOn);
  rows.addSwitch(m_ui->tintCorrectionCheckBox, &VTLParams::tintOn);
  rows.addFormedLevel(m_ui->tintCorrectionSlider, m_ui->tintCorrectionSpinBox, &VTLParams::tintScale,
                      &VTLParams::tintOn, tintStrength);
  // The entry's position is not the stored number: position 0, Minimum, stands for 2 and position
  // 2, Stronger, for 0. Reordering the entries without tintMethods would change what a choice
  // means.
  rows.addValueChoice(m_ui->comboBoxTint, &VTLParams::tintMethod, &VTLParams::tintOn, tintMethods);
  rows.addSwitch(m_ui->colorVibrancyCheckBox, &VTLParams::bBuiltinOutLutVibrancy);
  rows.addLevel(m_ui->colorVibrancySlider, m_ui->colorVibrancySpinBox, &VTLParams::iBuiltinOutLutVibrancy,
                &VTLParams::bBuiltinOutLutVibrancy);
  rows.addSwitch(m_ui->skyEnhancementCheckBox, &VTLParams::bBuiltinInLutSky);
  rows.addLookChoice(m_ui->comboBoxSky, &VTLParams::guidBuiltinInlutSky, &VTLParams::bBuiltinInLutSky);
  rows.addFormedLevel(m_ui->skyEnhancementSlider, m_ui->skyEnhancementSpinBox, &VTLParams::iBuiltinInLutSky,
                      nullptr, lookStrength);
  rows.addSwitch(m_ui->foliageEnhancementCheckBox, &VTLParams::bBuiltinInLutFoliage);
  rows.addLookChoice(m_ui->comboBoxFoliage, &VTLParams::guidBuiltinInlutFoliageGreen,
                     &VTLParams::bBuiltinInLutFoliage);
  rows.addLookChoice(m_ui->comboBoxFoliageBrown, &VTLParams::guidBuiltinInlutFoliageBrown,
                     &VTLParams::bBuiltinInLutFoliage);
  rows.addFormedLevel(m_ui->foliageEnhancementSlider, m_ui->foliageEnhancementSpinBox,
                      &VTLParams::iBuiltinInLutFoliageGreen, nullptr, lookStrength);
  rows.addFormedLevel(m_ui->foliageEnhancementSliderBrown, m_ui->foliageEnhancementSpinBoxBrown,
                      &VTLParams::iBuiltinInLutFoliageBrown, nullptr, lookStrength);
}

// Writes into block 0 only; a null or empty params is left as it is.
void ColorWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  m_bindings.fill(params->block(0));
}

void ColorWidget::loadParams(const QVTLParams *params) {
  // Built before any control is touched and alive until the method returns, so it spans the whole
  // refill. When it reports itself superseded, the controls keep their values.
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() == 0)
    return;
  const bool wasBlocked = blockSignals(true);
  // A detection without tint took the switch away until the next photo's values.
  m_ui->tintCorrectionCheckBox->setCheckable(true);
  // Comes after the box is made checkable, because Qt ignores setChecked(true) on a button that is
  // not checkable and a stored tintOn would not show.
  m_bindings.load(params->block(0));
  // Puts back the earlier state instead of plain false, so a caller that had already blocked the
  // panel keeps it blocked.
  blockSignals(wasBlocked);
}

// Uses the detector alone; the parameters are not looked at, and without a detector the label and
// the tint box stay as they were.
void ColorWidget::applyDetection(const QVTLParams *, const VTLDetector *detector) {
  const ControlsUpdate update(sliderCommits());
  if (detector == nullptr)
    return;
  const bool wasBlocked = blockSignals(true);
  const bool tint = detector->tintDetected;
  m_ui->tintDetectionLabel->setText(tint ? tr("Tint has been detected") : tr("No tint detected."));
  // isVisible() holds only while the combo and its parents are shown. So with no tint detected the
  // box stays checkable while the combo is visible, and is unticked and locked when it is hidden.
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
