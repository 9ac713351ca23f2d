/*
 * Edits the two masked layers of a photo through one set of controls that shows one side at a
 * time. User edits pass through onControlChanged, which stores them in the working set m_params
 * and emits changed; fillParams then copies both sides from there into the caller's set. In the
 * other direction, loadParams, a side switch, an inversion or a preset changes the working set or
 * m_currentLayer first and then calls refreshControls to show the result. The panel's blocked
 * signals mark such a refresh, so that half-loaded controls are not stored as edits.
 */
#include "panels/graduated/graduatedfilterwidget.h"

#include <QAction>
#include <QIcon>
#include <QListView>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/finishingrows.h"
#include "panels/base/globaloperationsmanager.h"
#include "panels/base/lookcombokeys.h"
#include "panels/base/panelresources.h"
#include "panels/graduated/maskcontrols.h"
#include "panels/graduated/separatorfixcomboboxdelegate.h"
#include "platform/params/layermask.h"
#include "platform/params/paramfield.h"
#include "platform/params/paramoperations.h"
#include "platform/params/vtlparams.h"
#include "ui_graduatedfilterwidget.h"

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerGraduatedResources() {
  // Registers the icons explicitly, which Qt requires when a resource is linked in from a static
  // library.
  Q_INIT_RESOURCE(graduated);
}

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

using U = Ui::GraduatedFilterWidget;
using Row = FinishingRow<U>;
const auto &rows = finishingRows<U>();

int percentOf(float fraction) {
  return qRound(fraction * 100.0f);
}

} // namespace

GraduatedFilterWidget::GraduatedFilterWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::GraduatedFilterWidget), m_params(new QVTLParams(kParamLayerCount)) {
  ensurePanelResources();
  registerGraduatedResources();
  m_ui->setupUi(this);
  bindLayerFields();
  // Shown after bindLayerFields has set up the sliders and before connectControls, so these
  // starting values are not taken for edits.
  showSliderValue(m_ui->skyEnhancementStrengthSlider, m_ui->skyEnhancementStrengthSpinBox, 100);
  showSliderValue(m_ui->foliageEnhancement1StrengthSlider, m_ui->foliageEnhancement1StrengthSpinBox, 100);
  showSliderValue(m_ui->foliageEnhancement2StrengthSlider, m_ui->foliageEnhancement2StrengthSpinBox, 100);
  // Taken from the form's initial button state, so that the checked side and the edited layer
  // agree from the start.
  m_currentLayer = m_ui->insideButton->isChecked() ? 1 : 2;
  installWheelFilters();

  setGroupSwitch(m_ui->graduatedFilterRadioButton);
  setFollowsAutoCollapse(true);
  for (QWidget *button :
       {static_cast<QWidget *>(m_ui->radialGradientButton),
        static_cast<QWidget *>(m_ui->linearGradientButton), static_cast<QWidget *>(m_ui->centerButton),
        static_cast<QWidget *>(m_ui->insideButton), static_cast<QWidget *>(m_ui->outsideButton),
        static_cast<QWidget *>(m_ui->presetComboBox)})
    addControlGroup({button});
  addControlGroup({m_ui->strengthSlider, m_ui->strengthSpinBox});
  addControlGroup({m_ui->shapeSlider, m_ui->shapeSpinBox});
  addControlGroup({m_ui->sizeSlider, m_ui->sizeSpinBox});
  addControlGroup({m_ui->featherSlider, m_ui->featherSpinBox});
  addControlGroup({m_ui->rotationSlider, m_ui->rotationSpinBox});
  for (const Row &row : rows)
    addControlGroup({m_ui->*row.box, m_ui->*row.slider, m_ui->*row.spin});
  addControlGroup({m_ui->skyEnhancementCheckbox, m_ui->skyEnhancementStrengthSlider,
                   m_ui->skyEnhancementStrengthSpinBox, m_ui->skyEnhancementComboBox});
  // Green and brown foliage share one check box, so both looks and both strengths belong to a
  // single group.
  addControlGroup({m_ui->foliageEnhancementCheckBox, m_ui->foliageEnhancement1StrengthSlider,
                   m_ui->foliageEnhancement1StrengthSpinBox, m_ui->foliageEnhancement1ComboBox,
                   m_ui->foliageEnhancement2StrengthSlider, m_ui->foliageEnhancement2StrengthSpinBox,
                   m_ui->foliageEnhancement2ComboBox});

  // No shortcut: the panel's keys would collide with other panels'.
  bindExpandAction(QStringLiteral("ShowGraduatedFilterTool"), new QAction(this), m_ui->showButton);
  bindExpandAction(QStringLiteral("ShowGraduatedFilterFinishingToolsTool"), new QAction(this),
                   m_ui->finishingToolsShowButton);

  connectControls();
  setDefaultValues();
  fillPresetComboBox();
  // A look that a set names but that is not installed shows as missing until the user picks another.
  for (QComboBox *combo :
       {m_ui->skyEnhancementComboBox, m_ui->foliageEnhancement1ComboBox, m_ui->foliageEnhancement2ComboBox})
    combo->setPlaceholderText(tr("Look not installed"));
  m_ui->content->layout()->setContentsMargins(0, 0, 7, 6);
}

// The form object is no QObject and the working set was created without a parent, so neither is
// deleted by Qt's ownership.
GraduatedFilterWidget::~GraduatedFilterWidget() {
  delete m_ui;
  delete m_params;
}

// Bindings name fields of VTLParams, not a particular block. One set of them therefore serves both
// sides: the block is chosen at each fill, load or copyFields call.
void GraduatedFilterWidget::bindLayerFields() {
  for (const Row &row : rows) {
    m_bindings.addSwitch(m_ui->*row.box, row.on);
    m_bindings.addLevel(m_ui->*row.slider, m_ui->*row.spin, row.value);
  }
  m_bindings.addSwitch(m_ui->skyEnhancementCheckbox, &VTLParams::bBuiltinInLutSky);
  m_bindings.addLook(m_ui->skyEnhancementComboBox, &VTLParams::guidBuiltinInlutSky,
                     &VTLParams::bBuiltinInLutSky);
  m_bindings.addLevel(m_ui->skyEnhancementStrengthSlider, m_ui->skyEnhancementStrengthSpinBox,
                      &VTLParams::iBuiltinInLutSky);
  m_bindings.addSwitch(m_ui->foliageEnhancementCheckBox, &VTLParams::bBuiltinInLutFoliage);
  m_bindings.addLook(m_ui->foliageEnhancement1ComboBox, &VTLParams::guidBuiltinInlutFoliageGreen,
                     &VTLParams::bBuiltinInLutFoliage);
  m_bindings.addLook(m_ui->foliageEnhancement2ComboBox, &VTLParams::guidBuiltinInlutFoliageBrown,
                     &VTLParams::bBuiltinInLutFoliage);
  m_bindings.addLevel(m_ui->foliageEnhancement1StrengthSlider, m_ui->foliageEnhancement1StrengthSpinBox,
                      &VTLParams::iBuiltinInLutFoliageGreen);
  m_bindings.addLevel(m_ui->foliageEnhancement2StrengthSlider, m_ui->foliageEnhancement2StrengthSpinBox,
                      &VTLParams::iBuiltinInLutFoliageBrown);

  // The mask's own fields; shape and size are the geometry's controls, with no field of their own.
  setMaskFieldRange(m_ui->featherSlider, m_ui->featherSpinBox, &LayerMask::feather, 100.0);
  setMaskFieldRange(m_ui->rotationSlider, m_ui->rotationSpinBox, &LayerMask::angle);
  // The strength shows 1 - transparency, whose range is the same.
  setMaskFieldRange(m_ui->strengthSlider, m_ui->strengthSpinBox, &LayerMask::transparency, 100.0);
  m_ui->shapeSlider->setRange(-kMaskAspectLimit, kMaskAspectLimit);
  m_ui->shapeSpinBox->setRange(-kMaskAspectLimit, kMaskAspectLimit);
  m_ui->sizeSlider->setRange(0, kMaskSizeLimit);
  m_ui->sizeSpinBox->setRange(0, kMaskSizeLimit);
}

// Brings the edits together in onControlChanged. The moving flag tells a drag in progress from a
// finished step, and buttons report false because a click is complete at once.
void GraduatedFilterWidget::connectControls() {
  auto still = [this] { onControlChanged(false); };
  connect(m_ui->graduatedFilterRadioButton, &QAbstractButton::toggled, this, still);
  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { onControlChanged(moving); });

  // From the event loop, so that the handler reads a slider and its spin box in step.
  for (SliderWrapper *slider :
       {m_ui->strengthSlider, m_ui->shapeSlider, m_ui->sizeSlider, m_ui->featherSlider, m_ui->rotationSlider})
    sliderCommits().watch(slider, [this, slider](int, bool moving) { onControlChanged(moving, slider); });
  for (SpinBoxWrapper *spin : {m_ui->strengthSpinBox, m_ui->shapeSpinBox, m_ui->sizeSpinBox,
                               m_ui->featherSpinBox, m_ui->rotationSpinBox})
    sliderCommits().watch(spin, [this](int, bool moving) { onControlChanged(moving); });
  // After the buttons' own slots, which the form connected first.
  for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_ui->radialGradientButton),
                                  static_cast<QAbstractButton *>(m_ui->linearGradientButton),
                                  static_cast<QAbstractButton *>(m_ui->invertButton)})
    connect(button, &QAbstractButton::clicked, this, still);
  connect(m_ui->centerButton, &ImagePointSelectionWidget::selectedPointChanged, this,
          [this](QPointF, bool moving) { onControlChanged(moving); });
  // These four must stay the same as the sliders tested in onControlChanged, or a maskChanging
  // would have no maskChangeFinished to end it. Strength is in neither list.
  for (SliderWrapper *slider :
       {m_ui->shapeSlider, m_ui->sizeSlider, m_ui->featherSlider, m_ui->rotationSlider})
    connect(slider, &SliderWrapper::slidingStopped, this, &GraduatedFilterWidget::maskChangeFinished);
}

void GraduatedFilterWidget::setDefaultValues() {
  // A fresh mask supplies the feather and strength defaults, so they follow LayerMask if its
  // initial values change.
  const LayerMask mask;
  m_ui->shapeSlider->setDefaultValue(0);
  m_ui->sizeSlider->setDefaultValue(100);
  m_ui->rotationSlider->setDefaultValue(0);
  m_ui->featherSlider->setDefaultValue(percentOf(mask.feather));
  m_ui->strengthSlider->setDefaultValue(percentOf(1.0f - mask.transparency));
}

void GraduatedFilterWidget::fillPresetComboBox() {
  // Built here, so that the captions are those of the language in force when the window was made.
  m_presets = createBuiltInGradFilterPresets();
  QStringList radial;
  QStringList linear;
  for (const GradFilterPreset &entry : m_presets) {
    const int shape = entry.maskShape();
    // Shape 1 is radial and 2 is linear; a preset with another shape gets no entry in the box.
    if (shape == 1)
      radial << entry.caption;
    else if (shape == 2)
      linear << entry.caption;
  }
  QComboBox *combo = m_ui->presetComboBox;
  m_presetDelegate = new SeparatorFixComboBoxDelegate(combo, this);
  combo->setItemDelegate(m_presetDelegate);
  if (auto *list = qobject_cast<QListView *>(combo->view()))
    list->setSpacing(1);
  combo->addItems(radial);
  // The separator takes up a row: with three radial presets it is row 3 and the linear ones start
  // at row 4. Rows are therefore no indexes into m_presets, and presets are looked up by caption
  // instead.
  combo->insertSeparator(combo->count());
  combo->addItems(linear);
  // Adding items to an empty combo box selects the first one. Clearing that keeps the box from
  // naming a preset that was not chosen.
  combo->setCurrentIndex(-1);
}

void GraduatedFilterWidget::onControlChanged(bool moving, const QObject *source) {
  // Blocked signals mean that the controls are being loaded. Storing them now would overwrite the
  // working set with a mixture of old and new values.
  if (!signalsBlocked()) {
    VTLParams &block = m_params->block(m_currentLayer);
    m_bindings.fill(block);
    setLayerGroups(block, m_ui->graduatedFilterRadioButton->isChecked());
    // The geometry and the strength are common to both sides, so both masks are rewritten
    // whichever side is shown, while the adjustments above go to the current layer alone.
    writeLayerMask(m_params->mask(1), 1);
    writeLayerMask(m_params->mask(2), 2);
    m_params->setGradFilterEnabled(m_ui->graduatedFilterRadioButton->isChecked());
  }
  const bool maskSlider =
      source != nullptr && (source == m_ui->shapeSlider || source == m_ui->sizeSlider ||
                            source == m_ui->featherSlider || source == m_ui->rotationSlider);
  if (moving && maskSlider)
    emit maskChanging();
  emit changed(moving);
}

// Derives bGroupColor from the look switches, so those must already be in the block. With sky off
// and foliage on it becomes true.
void GraduatedFilterWidget::setLayerGroups(VTLParams &block, bool on) {
  block.bGroupFinishing = on;
  block.bGroupColor = block.bBuiltinInLutSky || block.bBuiltinInLutFoliage;
}

// Passes the controls' whole numbers on unconverted; only the layer number differs between the two
// calls in onControlChanged. loadMaskControls is the way back.
void GraduatedFilterWidget::writeLayerMask(LayerMask &mask, int layer) const {
  const QPointF center = m_ui->centerButton->point();
  buildLayerMask(&mask, layer, m_ui->radialGradientButton->isChecked(), m_ui->shapeSlider->value(),
                 m_ui->sizeSlider->value(), m_ui->featherSlider->value(), m_ui->rotationSlider->value(),
                 static_cast<float>(center.x()), static_cast<float>(center.y()),
                 m_ui->strengthSlider->value());
}

// Copies from the working set and not from the controls, because these show only one of the two
// sides. The set needs at least three layers, as indexes 1 and 2 are written; a smaller one is
// left untouched.
void GraduatedFilterWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() < 3)
    return;
  const bool on = m_ui->graduatedFilterRadioButton->isChecked();
  for (int layer = 1; layer <= 2; ++layer) {
    VTLParams &block = params->block(layer);
    const VTLParams &source = m_params->block(layer);
    // Cleared first, then given its mask, its bound fields and finally the group switches, which
    // depend on the copied look switches.
    resetLayerParams(block);
    params->mask(layer) = m_params->mask(layer);
    m_bindings.copyFields(source, block);
    setLayerGroups(block, on);
  }
  params->setGradFilterEnabled(m_params->isGradFilterEnabled());
}

void GraduatedFilterWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  // The working set is a full copy; a set without the regional layers has nothing to show.
  if (update.superseded() || params == nullptr || params->count() < kParamLayerCount)
    return;
  const bool wasBlocked = blockSignals(true);
  // The copy must be complete before the refresh, which reads everything it shows from m_params.
  m_params->copyValues(*params);
  refreshControls();
  blockSignals(wasBlocked);
}

void GraduatedFilterWidget::refreshControls() {
  // This silences the panel's own signals only. The child controls still emit, so their slots run,
  // and onControlChanged relies on signalsBlocked to leave the working set alone.
  const bool wasBlocked = blockSignals(true);
  m_ui->graduatedFilterRadioButton->setChecked(m_params->isGradFilterEnabled());
  selectMatchingPreset();
  // The shared geometry is read from layer 1 even when layer 2 is shown; the adjustments below
  // come from the current layer.
  loadMaskControls(m_params->mask(1));
  m_bindings.load(m_params->block(m_currentLayer));
  blockSignals(wasBlocked);
}

// Needed after the look lists are refilled, to select the block's looks again among the new
// entries.
void GraduatedFilterWidget::showLooks(const VTLParams &block) {
  const bool wasBlocked = blockSignals(true);
  showLookKey(m_ui->skyEnhancementComboBox, block.guidBuiltinInlutSky);
  showLookKey(m_ui->foliageEnhancement1ComboBox, block.guidBuiltinInlutFoliageGreen);
  showLookKey(m_ui->foliageEnhancement2ComboBox, block.guidBuiltinInlutFoliageBrown);
  blockSignals(wasBlocked);
}

void GraduatedFilterWidget::loadMaskControls(const LayerMask &mask) {
  const MaskControls controls = readMaskControls(mask);
  m_ui->radialGradientButton->setChecked(controls.radial);
  m_ui->linearGradientButton->setChecked(!controls.radial);
  // setChecked emits no clicked signal, so the slot is called directly to update the side captions
  // and the shape row.
  if (controls.radial)
    on_radialGradientButton_clicked();
  else
    on_linearGradientButton_clicked();
  showSliderValue(m_ui->featherSlider, m_ui->featherSpinBox, controls.feather);
  showSliderValue(m_ui->rotationSlider, m_ui->rotationSpinBox, controls.rotation);
  showSliderValue(m_ui->strengthSlider, m_ui->strengthSpinBox, controls.blend);
  showSliderValue(m_ui->sizeSlider, m_ui->sizeSpinBox, controls.size);
  showSliderValue(m_ui->shapeSlider, m_ui->shapeSpinBox, controls.shape);
  m_ui->centerButton->setPoint(controls.center);
}

void GraduatedFilterWidget::selectMatchingPreset() {
  const GradFilterPreset *entry = findGradFilterPreset(m_presets, m_params);
  // The index is -1, which leaves the box without a selection, both when no preset matches and
  // when the matching one has no entry.
  const int index =
      entry == nullptr
          ? -1
          : m_ui->presetComboBox->findText(entry->caption, Qt::MatchExactly | Qt::MatchCaseSensitive);
  m_ui->presetComboBox->setCurrentIndex(index);
}

void GraduatedFilterWidget::setSkyLookGroups(const QList<LookGroup *> &groups) {
  m_skyGroups = groups;
  const bool found = fillLookComboBox(groups, m_ui->skyEnhancementComboBox, false);
  // With no look to offer, the switch cannot be turned on.
  m_ui->skyEnhancementCheckbox->setCheckable(found);
  showLooks(m_params->block(m_currentLayer));
}

void GraduatedFilterWidget::setFoliageLookGroups(const QList<LookGroup *> &green,
                                                 const QList<LookGroup *> &brown) {
  m_greenGroups = green;
  m_brownGroups = brown;
  const bool brownFound = fillLookComboBox(brown, m_ui->foliageEnhancement2ComboBox, true);
  const bool greenFound = fillLookComboBox(green, m_ui->foliageEnhancement1ComboBox, true);
  // One list with looks is enough, since a single switch serves both.
  m_ui->foliageEnhancementCheckBox->setCheckable(greenFound || brownFound);
  showLooks(m_params->block(m_currentLayer));
}

void GraduatedFilterWidget::setGlobalOperationsManager(GlobalOperationsManager *manager) {
  m_operations = manager;
  m_ui->centerButton->setGlobalOperationsManager(manager);
}

void GraduatedFilterWidget::activeImageAreaChanged(int, ImageArea *newArea, ImageArea *) {
  m_activeArea = newArea;
  m_ui->centerButton->setImageArea(newArea);
}

// Only the outer section follows the panel's switch; the nested finishing section keeps its state.
void GraduatedFilterWidget::applyAutoCollapse() {
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->graduatedFilterRadioButton->isChecked());
}

void GraduatedFilterWidget::on_graduatedFilterRadioButton_toggled(bool checked) {
  m_ui->helpButton->setIcon(QIcon(checked ? questionOn : questionOff));
}

void GraduatedFilterWidget::on_helpButton_clicked() {
  openHelpPage(helpPageUrl(QStringLiteral("graduatedgroup")));
}

void GraduatedFilterWidget::on_radialGradientButton_clicked() {
  m_ui->insideButton->setText(tr("INSIDE"));
  m_ui->outsideButton->setText(tr("OUTSIDE"));
  for (QWidget *widget : {static_cast<QWidget *>(m_ui->labelShape), static_cast<QWidget *>(m_ui->shapeSlider),
                          static_cast<QWidget *>(m_ui->shapeSpinBox)})
    widget->show();
}

// Changes the captions, not the layers: top is still layer 1 and bottom layer 2. The hidden shape
// slider keeps its value, and writeLayerMask goes on passing it.
void GraduatedFilterWidget::on_linearGradientButton_clicked() {
  m_ui->insideButton->setText(tr("TOP"));
  m_ui->outsideButton->setText(tr("BOTTOM"));
  for (QWidget *widget : {static_cast<QWidget *>(m_ui->labelShape), static_cast<QWidget *>(m_ui->shapeSlider),
                          static_cast<QWidget *>(m_ui->shapeSpinBox)})
    widget->hide();
}

void GraduatedFilterWidget::on_insideButton_clicked() {
  // A waiting step belongs to the side the controls show now.
  const ControlsUpdate update(sliderCommits());
  // Set before the refresh, which loads the block of this layer. No changed signal follows, since
  // looking at the other side alters no parameter.
  m_currentLayer = 1;
  refreshControls();
}

void GraduatedFilterWidget::on_outsideButton_clicked() {
  const ControlsUpdate update(sliderCommits());
  m_currentLayer = 2;
  refreshControls();
}

void GraduatedFilterWidget::on_invertButton_clicked() {
  const ControlsUpdate update(sliderCommits());
  // With layer 1 shown, its values move to layer 2, and the click on the outside button makes 2
  // current and loads those same values. The click runs its slot at once, so the switch is
  // complete before changed is emitted.
  m_params->swapLayers(1, 2);
  // The other side now holds what the controls show; selecting it keeps the controls as they are.
  (m_currentLayer == 1 ? m_ui->outsideButton : m_ui->insideButton)->click();
  emit changed(false);
}

// The activated signal comes from a user's choice only, so the setCurrentIndex in
// selectMatchingPreset cannot apply a preset again.
void GraduatedFilterWidget::on_presetComboBox_activated(const QString &presetName) {
  const ControlsUpdate update(sliderCommits());
  applyGradFilterPreset(m_presets, m_params, presetName);
  // Shows the preset's values and selects the matching entry anew from the working set.
  refreshControls();
  emit changed(false);
}
