#include "panels/beautify/makeupwidget.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelwidth.h"
#include "panels/beautify/beautifyresources.h"
#include "panels/beautify/panelnotices.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_makeupwidget.h"

namespace {

// The fifth foundation swatch, which also stands for a colour that is no swatch.
constexpr int freeToningType = 4;

QColor opaque(std::uint32_t argb) {
  return QColor::fromRgb(static_cast<QRgb>(argb | 0xFF000000u));
}

std::uint32_t argbOf(const QColor &color) {
  const QColor shown = color.isValid() ? color : QColor(Qt::black);
  return static_cast<std::uint32_t>(qRgba(shown.red(), shown.green(), shown.blue(), 255));
}

} // namespace

MakeupWidget::MakeupWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::MakeupWidget) {
  ensureBeautifyResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  setFieldRange(m_ui->toningSlider, m_ui->toningSpinBox, &VTLParams::fbSkinToning);
  setFieldRange(m_ui->blushSlider, m_ui->blushSpinBox, &VTLParams::fbBlush);
  installWheelFilters();
  m_ui->areaComboBox->addItem(tr("Face Only"));
  m_ui->areaComboBox->addItem(tr("Full Body"));

  setGroupSwitch(m_ui->makeupRadioButton);
  addControlGroup({m_ui->toningCheckBox, m_ui->toningSlider, m_ui->toningSpinBox, m_ui->areaComboBox,
                   m_ui->skinHsv, m_ui->skinSampler, m_ui->skinSampler->showButton(),
                   m_ui->skinSampler->currentColorLabel()});
  addControlGroup({m_ui->blushCheckBox, m_ui->blushSlider, m_ui->blushSpinBox, m_ui->blushHsv,
                   m_ui->blushSampler, m_ui->blushSampler->showButton(),
                   m_ui->blushSampler->currentColorLabel()});

  // M alone: a chord on Ctrl+S would take the key of Save.
  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_M));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowMakeupTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->makeupRadioButton, &QAbstractButton::toggled, this, &MakeupWidget::groupRadioButtonToggled);

  const ChangeNotice notice = [this](bool moving) { emit changed(moving); };
  noticeToggles(this, {m_ui->makeupRadioButton, m_ui->toningCheckBox, m_ui->blushCheckBox}, notice);
  noticeChoices(this, {m_ui->areaComboBox}, notice);
  noticeMoves(sliderCommits(), {m_ui->toningSlider, m_ui->blushSlider},
              {m_ui->toningSpinBox, m_ui->blushSpinBox}, notice);

  connect(m_ui->skinSampler, &ColorSamplerWidget::currentColorChanged, this, [this](const QColor &color) {
    m_toningColor = color;
    emit changed(false);
  });
  connect(m_ui->blushSampler, &ColorSamplerWidget::currentColorChanged, this, [this](const QColor &color) {
    m_blushColor = color;
    emit changed(false);
  });
  // A freely picked foundation is stored as the fifth type with its own colour.
  connect(m_ui->skinHsv, &HsbColorWidget::currentColorChanged, this,
          [this](const QColor &color, bool moving) {
            if (m_ui->skinSampler->currentRow() != freeToningType)
              m_ui->skinSampler->setCurrentRow(freeToningType);
            m_toningColor = color;
            emit changed(moving);
          });
  connect(m_ui->blushHsv, &HsbColorWidget::currentColorChanged, this,
          [this](const QColor &color, bool moving) {
            m_blushColor = color;
            emit changed(moving);
          });

  const VTLParams &defaults = defaultParams();
  m_ui->toningSlider->setDefaultValue(defaults.fbSkinToning);
  m_ui->blushSlider->setDefaultValue(defaults.fbBlush);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &MakeupWidget::helpButtonClicked);
}

MakeupWidget::~MakeupWidget() {
  delete m_ui;
}

void MakeupWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  block.bGroupMakeup = m_ui->makeupRadioButton->isChecked();
  block.fbSkinToningOn = m_ui->toningCheckBox->isChecked();
  block.fbSkinToning = m_ui->toningSlider->value();
  block.fbSkinToningMode = m_ui->areaComboBox->currentIndex();
  const int row = m_ui->skinSampler->currentRow();
  block.fbSkinToningType = row < 0 ? freeToningType : row;
  block.colorSkinToning = argbOf(m_toningColor);
  block.fbBlushOn = m_ui->blushCheckBox->isChecked();
  block.fbBlush = m_ui->blushSpinBox->value();
  block.colorBlush = argbOf(m_blushColor);
}

void MakeupWidget::loadParams(const QVTLParams *params) {
  // Before the signals are blocked: a waiting step is committed first.
  const ControlsUpdate update(sliderCommits());
  if (update.superseded())
    return;
  const bool wasBlocked = blockSignals(true);
  if (params != nullptr && params->count() > 0) {
    const VTLParams &block = params->block(0);
    m_ui->makeupRadioButton->setChecked(block.bGroupMakeup);
    m_ui->toningCheckBox->setChecked(block.fbSkinToningOn);
    showSliderValue(m_ui->toningSlider, m_ui->toningSpinBox, block.fbSkinToning);
    m_ui->areaComboBox->setCurrentIndex(clampedChoice(block.fbSkinToningMode, 0, 1));
    // A type that is no swatch (a damaged or foreign preset) keeps the preset's own colour as a free one.
    const int type = block.fbSkinToningType;
    if (type >= 0 && type < freeToningType) {
      m_ui->skinSampler->setCurrentRow(type);
      m_toningColor = m_ui->skinSampler->currentColor();
    } else {
      m_toningColor = opaque(block.colorSkinToning);
      m_ui->skinSampler->setCurrentColor(m_toningColor);
    }
    m_ui->skinHsv->setCurrentColor(m_toningColor);
    m_ui->blushCheckBox->setChecked(block.fbBlushOn);
    showSliderValue(m_ui->blushSlider, m_ui->blushSpinBox, block.fbBlush);
    m_blushColor = opaque(block.colorBlush);
    m_ui->blushSampler->setCurrentColor(m_blushColor);
    m_ui->blushHsv->setCurrentColor(m_blushColor);
  }
  blockSignals(wasBlocked);
}

void MakeupWidget::applyAutoCollapse() {
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->makeupRadioButton->isChecked());
}

void MakeupWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("makeupgroup")));
}

void MakeupWidget::groupRadioButtonToggled(bool b) {
  showHelpIcon(m_ui->helpButton, b);
}
