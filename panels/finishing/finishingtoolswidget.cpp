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

// Every finishing field, whatever the switches say.
bool finishingEqual(const VTLParams &a, const VTLParams &b) {
  if (a.bGroupFinishing != b.bGroupFinishing)
    return false;
  return std::all_of(std::begin(rows), std::end(rows),
                     [&](const Row &row) { return a.*row.on == b.*row.on && a.*row.value == b.*row.value; });
}

bool fuzzyEqual(float a, float b) {
  return std::fabs(a - b) * 100000.f <= std::min(std::fabs(a), std::fabs(b));
}

int strengthOf(double transparency) {
  return static_cast<int>(std::lround((1.0 - transparency) * 100.0));
}

} // namespace

FinishingToolsWidget::FinishingToolsWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::FinishingToolsWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  installWheelFilters();
  setGroupSwitch(m_ui->finishingToolsRadioButton);
  setFollowsAutoCollapse(true);
  for (const Row &row : rows)
    setFieldRange(m_ui->*row.slider, m_ui->*row.spin, row.value);
  // The strength is the share of the layer the mask lets through: 1 - transparency, in percent.
  const MaskField &transparency = maskField(&LayerMask::transparency);
  m_ui->strengthSlider->setRange(strengthOf(transparency.maximum), strengthOf(transparency.minimum));
  m_ui->strengthSpinBox->setRange(strengthOf(transparency.maximum), strengthOf(transparency.minimum));
  for (const Row &row : rows)
    addControlGroup({m_ui->*row.box, m_ui->*row.slider, m_ui->*row.spin});
  addControlGroup({m_ui->strengthLabel, m_ui->strengthSlider, m_ui->strengthSpinBox});

  auto *expand = new QAction(this);
  expand->setCheckable(true);
  bindExpandAction(QStringLiteral("ShowFinishingToolsTool"), expand, m_ui->showButton);

  // A switch is one step of its own, never merged into a drag.
  connect(m_ui->finishingToolsRadioButton, &QAbstractButton::toggled, this, [this] { emit changed(false); });
  for (const Row &row : rows)
    connect(m_ui->*row.box, &QAbstractButton::toggled, this, [this] { emit changed(false); });
  auto moved = [this](int, bool moving) { emit changed(moving); };
  sliderCommits().watch(m_ui->strengthSlider, moved);
  sliderCommits().watch(m_ui->strengthSpinBox, moved);
  for (const Row &row : rows) {
    sliderCommits().watch(m_ui->*row.slider, moved);
    sliderCommits().watch(m_ui->*row.spin, moved);
    (m_ui->*row.slider)->setDefaultValue(0);
  }
  m_ui->strengthSlider->setDefaultValue(strengthOf(LayerMask().transparency));
  m_ui->content->layout()->setContentsMargins(0, 0, 5, 0);
}

FinishingToolsWidget::~FinishingToolsWidget() {
  delete m_ui;
}

void FinishingToolsWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() <= layer)
    return;
  VTLParams &block = params->block(layer);
  resetLayerParams(block);
  block.bGroupFinishing = m_ui->finishingToolsRadioButton->isChecked();
  for (const Row &row : rows) {
    block.*row.on = (m_ui->*row.box)->isChecked();
    block.*row.value = (m_ui->*row.slider)->value();
  }
  LayerMask &mask = params->mask(layer);
  mask.type = block.bGroupFinishing ? 1 : 0;
  mask.transparency = static_cast<float>(1.0 - m_ui->strengthSlider->value() / 100.0);
}

void FinishingToolsWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() <= layer)
    return;
  const bool wasBlocked = blockSignals(true);
  QVTLParams current(kParamLayerCount);
  current.copyValues(*params);
  fillParams(&current);
  const VTLParams &block = params->block(layer);
  if (!finishingEqual(current.block(layer), block)) {
    m_ui->finishingToolsRadioButton->setChecked(block.bGroupFinishing);
    for (const Row &row : rows) {
      (m_ui->*row.box)->setChecked(block.*row.on);
      (m_ui->*row.slider)->setValue(block.*row.value);
      (m_ui->*row.spin)->setValue(block.*row.value);
    }
  }
  const float transparency = params->mask(layer).transparency;
  if (!fuzzyEqual(current.mask(layer).transparency, transparency)) {
    const int strength = strengthOf(static_cast<double>(transparency));
    m_ui->strengthSlider->setValue(strength);
    m_ui->strengthSpinBox->setValue(strength);
  }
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
