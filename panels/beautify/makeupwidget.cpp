/*
 * Binds the switches, strengths and toning area through BeautyPanel's bindings, and handles the
 * two colours by hand. A swatch click or a free pick updates m_toningColor or m_blushColor and
 * emits changed; fillRest writes these members into the parameter block, and loadRest sets them
 * from a block and brings the pickers into line. The colour members, not the pickers, are what
 * gets stored.
 */
#include "panels/beautify/makeupwidget.h"

#include <QPushButton>
#include <QToolButton>

#include "panels/base/panelwidth.h"
#include "platform/params/vtlparams.h"
#include "ui_makeupwidget.h"

namespace {

// The fifth foundation swatch, which also stands for a colour that is no swatch.
constexpr int freeToningType = 4;

// Stored colours may lack alpha: 0x00FC886E becomes 0xFFFC886E.
QColor opaque(std::uint32_t argb) {
  return QColor::fromRgb(static_cast<QRgb>(argb | 0xFF000000u));
}

std::uint32_t argbOf(const QColor &color) {
  const QColor shown = color.isValid() ? color : QColor(Qt::black);
  return static_cast<std::uint32_t>(qRgba(shown.red(), shown.green(), shown.blue(), 255));
}

} // namespace

MakeupWidget::MakeupWidget(QWidget *parent) : BeautyPanel(parent), m_ui(new Ui::MakeupWidget) {
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  FieldBindings &rows = bindings();
  rows.addSwitch(m_ui->makeupRadioButton, &VTLParams::bGroupMakeup);
  rows.addSwitch(m_ui->toningCheckBox, &VTLParams::fbSkinToningOn);
  rows.addLevel(m_ui->toningSlider, m_ui->toningSpinBox, &VTLParams::fbSkinToning);
  rows.addChoice(m_ui->areaComboBox, &VTLParams::fbSkinToningMode, nullptr, 0, 1, FieldBindings::Hold::OnLoad);
  rows.addSwitch(m_ui->blushCheckBox, &VTLParams::fbBlushOn);
  rows.addLevel(m_ui->blushSlider, m_ui->blushSpinBox, &VTLParams::fbBlush);
  installWheelFilters();
  m_ui->areaComboBox->addItem(tr("Face Only"));
  m_ui->areaComboBox->addItem(tr("Full Body"));

  addControlGroup({m_ui->toningCheckBox, m_ui->toningSlider, m_ui->toningSpinBox, m_ui->areaComboBox,
                   m_ui->skinHsv, m_ui->skinSampler, m_ui->skinSampler->showButton(),
                   m_ui->skinSampler->currentColorLabel()});
  addControlGroup({m_ui->blushCheckBox, m_ui->blushSlider, m_ui->blushSpinBox, m_ui->blushHsv,
                   m_ui->blushSampler, m_ui->blushSampler->showButton(),
                   m_ui->blushSampler->currentColorLabel()});
  // M alone: a chord on Ctrl+S would take the key of Save.
  setupHeader(m_ui->makeupRadioButton, m_ui->showButton, m_ui->helpButton, QStringLiteral("ShowMakeupTool"),
              Qt::Key_M, QStringLiteral("makeupgroup"));

  connect(m_ui->skinSampler, &ColorSamplerWidget::currentColorChanged, this, [this](const QColor &color) {
    // The member is set before changed is emitted, so a fill made in response already writes the
    // new colour.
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
            // Selecting the row does not announce a colour, so it cannot replace the picked one.
            // The test spares the sampler a new selection at each step of a drag.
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
}

MakeupWidget::~MakeupWidget() {
  delete m_ui;
}

void MakeupWidget::fillRest(VTLParams &block) {
  const int row = m_ui->skinSampler->currentRow();
  // A colour that matches no swatch leaves row -1, which is stored as type 4 together with its own
  // colour.
  block.fbSkinToningType = row < 0 ? freeToningType : row;
  block.colorSkinToning = argbOf(m_toningColor);
  block.colorBlush = argbOf(m_blushColor);
}

void MakeupWidget::loadRest(const VTLParams &block) {
  // A type that is no swatch (a damaged or foreign preset) keeps the preset's own colour as a free one.
  const int type = block.fbSkinToningType;
  // Types 0 to 3 take their colour from the swatch and ignore the stored one. Type 2 thus gives
  // the third swatch's colour, while type 4, or a stray 9, gives colorSkinToning from the block.
  if (type >= 0 && type < freeToningType) {
    // The row must be set first, since the next line reads the colour it made current.
    m_ui->skinSampler->setCurrentRow(type);
    m_toningColor = m_ui->skinSampler->currentColor();
  } else {
    m_toningColor = opaque(block.colorSkinToning);
    m_ui->skinSampler->setCurrentColor(m_toningColor);
  }
  m_ui->skinHsv->setCurrentColor(m_toningColor);
  m_blushColor = opaque(block.colorBlush);
  m_ui->blushSampler->setCurrentColor(m_blushColor);
  m_ui->blushHsv->setCurrentColor(m_blushColor);
}
