/*
 * Ties the controls of the skin panel to fields of VTLParams through the bindings of BeautyPanel,
 * then fills the two combos, groups the controls of a feature and sets up the header. The class
 * holds no load or fill code of its own, so a new control takes part only once it has a row in the
 * constructor.
 */
#include "panels/beautify/skinwidget.h"

#include "panels/base/panelwidth.h"
#include "platform/params/vtlparams.h"
#include "ui_skinwidget.h"

namespace {

// Infrared removal shows 0..100 for a stored 0..1; rounded, so that a stored 0.53 shows and keeps 53.
constexpr double infraredScale = 100.0;

} // namespace

SkinWidget::SkinWidget(QWidget *parent) : BeautyPanel(parent), m_ui(new Ui::SkinWidget) {
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  FieldBindings &rows = bindings();
  rows.addSwitch(m_ui->skinRadioButton, &VTLParams::bGroupSkin);
  rows.addSwitch(m_ui->smoothCheckBox, &VTLParams::fbSmoothOn);
  rows.addLevel(m_ui->smoothSlider, m_ui->smoothSpinBox, &VTLParams::fbSmooth, &VTLParams::fbSmoothOn);
  // The bounds 0 and 1 match the positions of the two entries added to areaComboBox further down;
  // a third entry would need a higher bound here too.
  rows.addChoice(m_ui->areaComboBox, &VTLParams::fbSmoothMode, &VTLParams::fbSmoothOn, 0, 1,
                 FieldBindings::Hold::OnLoad);
  // Three entries, so the bounds run from 0 to 2.
  rows.addChoice(m_ui->typeComboBox, &VTLParams::fbSmoothType, &VTLParams::fbSmoothOn, 0, 2,
                 FieldBindings::Hold::OnLoad);
  rows.addSwitch(m_ui->blemishCheckBox, &VTLParams::fbBlemishOn);
  rows.addLevel(m_ui->blemishSlider, m_ui->blemishSpinBox, &VTLParams::fbBlemish, &VTLParams::fbBlemishOn);
  rows.addSwitch(m_ui->infraredCheckBox, &VTLParams::skinToneCorrectionOn);
  rows.addLevel(m_ui->infraredSlider, m_ui->infraredSpinBox, &VTLParams::skinToneScale,
                &VTLParams::skinToneCorrectionOn, infraredScale);
  rows.addSwitch(m_ui->shineCheckBox, &VTLParams::fbDeflashOn);
  rows.addLevel(m_ui->shineSlider, m_ui->shineSpinBox, &VTLParams::fbDeflash, &VTLParams::fbDeflashOn);
  installWheelFilters();
  m_ui->areaComboBox->addItem(tr("Face Only"));
  m_ui->areaComboBox->addItem(tr("Full Body"));
  m_ui->typeComboBox->addItem(tr("Subtle"));
  m_ui->typeComboBox->addItem(tr("Default"));
  m_ui->typeComboBox->addItem(tr("Super Smooth"));

  addControlGroup({m_ui->smoothCheckBox, m_ui->smoothSlider, m_ui->smoothSpinBox, m_ui->areaComboBox,
                   m_ui->typeComboBox});
  addControlGroup({m_ui->blemishCheckBox, m_ui->blemishSlider, m_ui->blemishSpinBox});
  addControlGroup({m_ui->infraredCheckBox, m_ui->infraredSlider, m_ui->infraredSpinBox});
  addControlGroup({m_ui->shineCheckBox, m_ui->shineSlider, m_ui->shineSpinBox});
  setupHeader(m_ui->skinRadioButton, m_ui->showButton, m_ui->helpButton, QStringLiteral("ShowSkinTool"),
              Qt::Key_S, QStringLiteral("skingroup"));
}

SkinWidget::~SkinWidget() {
  // The form is a plain object without a parent, so it is deleted by hand; its widgets are
  // children of the panel and go with it.
  delete m_ui;
}
