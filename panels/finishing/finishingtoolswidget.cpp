/*
 * Edits the adjustments of layer 3 and the strength with which that layer is blended over the
 * photo. The row table ties each switch, slider and spin box to a parameter field, and the
 * bindings built from it carry values both ways: fillParams writes the controls into a set,
 * loadParams shows a set in them. The blend lies in the layer's mask, so both directions convert
 * it separately. User edits leave as changed(moving), while loading blocks the panel's signals so
 * that showing a set is not reported as an edit.
 */
#include "panels/finishing/finishingtoolswidget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QIcon>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/finishingrows.h"
#include "panels/base/panelresources.h"
#include "platform/params/maskfield.h"
#include "platform/params/vtlparams.h"
#include "ui_finishingtoolswidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

using U = Ui::FinishingToolsWidget;
using Row = FinishingRow<U>;
const auto &rows = finishingRows<U>();

// The tolerance is relative, a hundred-thousandth of the smaller magnitude. Against 0 it shrinks
// to nothing, so only an exact 0 equals 0.
bool fuzzyEqual(float a, float b) {
  return std::fabs(a - b) * 100000.f <= std::min(std::fabs(a), std::fabs(b));
}

// The blend is the share of the layer the mask lets through: 1 - transparency, in percent.
int blendOf(double transparency) {
  // Rounding matters because the float 0.3 lies slightly above 0.3: the product is just under 70
  // and would truncate to 69.
  return static_cast<int>(std::lround((1.0 - transparency) * 100.0));
}

float transparencyOf(int blend) {
  return static_cast<float>(1.0 - blend / 100.0);
}

} // namespace

FinishingToolsWidget::FinishingToolsWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::FinishingToolsWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  installWheelFilters();
  setGroupSwitch(m_ui->finishingToolsRadioButton);
  setFollowsAutoCollapse(true);
  FieldBindings::LevelForm adjustment;
  adjustment.fromSlider = true;
  m_bindings.addSwitch(m_ui->finishingToolsRadioButton, &VTLParams::bGroupFinishing);
  for (const Row &row : rows) {
    m_bindings.addSwitch(m_ui->*row.box, row.on);
    m_bindings.addFormedLevel(m_ui->*row.slider, m_ui->*row.spin, row.value, nullptr, adjustment);
  }
  // The ends change places: the highest transparency gives the lowest blend, so a field range of 0
  // to 1 becomes 0 to 100.
  const MaskField &transparency = maskField(&LayerMask::transparency);
  m_ui->strengthSlider->setRange(blendOf(transparency.maximum), blendOf(transparency.minimum));
  m_ui->strengthSpinBox->setRange(blendOf(transparency.maximum), blendOf(transparency.minimum));
  for (const Row &row : rows)
    addControlGroup({m_ui->*row.box, m_ui->*row.slider, m_ui->*row.spin});
  addControlGroup({m_ui->strengthLabel, m_ui->strengthSlider, m_ui->strengthSpinBox});

  auto *expand = new QAction(this);
  expand->setCheckable(true);
  bindExpandAction(QStringLiteral("ShowFinishingToolsTool"), expand, m_ui->showButton);

  // A switch is one step of its own, never merged into a drag.
  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { emit changed(moving); });
  auto moved = [this](int, bool moving) { emit changed(moving); };
  sliderCommits().watch(m_ui->strengthSlider, moved);
  sliderCommits().watch(m_ui->strengthSpinBox, moved);
  const int blend = blendOf(LayerMask().transparency);
  m_ui->strengthSlider->setDefaultValue(blend);
  showSliderValue(m_ui->strengthSlider, m_ui->strengthSpinBox, blend);
  m_ui->content->layout()->setContentsMargins(0, 0, 5, 0);
}

FinishingToolsWidget::~FinishingToolsWidget() {
  delete m_ui;
}

void FinishingToolsWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() <= layer)
    return;
  VTLParams &block = params->block(layer);
  // The reset has to come before the fill, or it would discard what the controls have just
  // written.
  resetLayerParams(block);
  m_bindings.fill(block);
  // The layer's mask is no parameter field: the switch and the blend reach it here.
  LayerMask &mask = params->mask(layer);
  // Reads the switch from the block, so it must follow the fill.
  mask.type = block.bGroupFinishing ? 1 : 0;
  mask.transparency = transparencyOf(m_ui->strengthSlider->value());
}

void FinishingToolsWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() <= layer)
    return;
  // The earlier state is restored at the end, so a caller that had already blocked the signals
  // keeps them blocked.
  const bool wasBlocked = blockSignals(true);
  // Only what differs is shown again, so that a refill leaves the rows the user is working on alone.
  const VTLParams &block = params->block(layer);
  if (!m_bindings.shows(block))
    m_bindings.load(block);
  const float transparency = params->mask(layer).transparency;
  // Compared as transparency, not percent: a stored 0.304 shows as 70, which converts back to 0.3,
  // so it counts as different and is shown again on each load.
  if (!fuzzyEqual(transparencyOf(m_ui->strengthSlider->value()), transparency))
    showSliderValue(m_ui->strengthSlider, m_ui->strengthSpinBox, blendOf(static_cast<double>(transparency)));
  blockSignals(wasBlocked);
}

void FinishingToolsWidget::applyAutoCollapse() {
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->finishingToolsRadioButton->isChecked());
}

void FinishingToolsWidget::on_finishingToolsRadioButton_toggled(bool checked) {
  m_ui->helpButton->setIcon(QIcon(checked ? questionOn : questionOff));
}

void FinishingToolsWidget::on_helpButton_clicked() {
  openHelpPage(helpPageUrl(QStringLiteral("graduatedgroup")));
}
