/*
 * Builds the face panel by pairing form controls with VTLParams members through the bindings of
 * BeautyPanel. Each feature has a switch row and a strength row, and lip sharpening adds a choice
 * of grain. The constructor then fills the combo, groups each feature's controls and sets up the
 * header.
 */
#include "panels/beautify/facewidget.h"

#include "panels/base/panelwidth.h"
#include "platform/params/vtlparams.h"
#include "ui_facewidget.h"

namespace {

// The grain is stored as the combo position itself, with no offset: "Medium" is entry 1 and is
// stored as 1. These limits must match the entries added below.
constexpr int finestGrain = 0;
constexpr int coarsestGrain = 2;

} // namespace

FaceWidget::FaceWidget(QWidget *parent) : BeautyPanel(parent), m_ui(new Ui::FaceWidget) {
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  FieldBindings &rows = bindings();
  rows.addSwitch(m_ui->faceRadioButton, &VTLParams::bGroupFace);
  rows.addSwitch(m_ui->contouringCheckBox, &VTLParams::fbFaceSlimOn);
  rows.addLevel(m_ui->contouringSlider, m_ui->contouringSpinBox, &VTLParams::fbFaceSlim, &VTLParams::fbFaceSlimOn);
  rows.addSwitch(m_ui->whiteningCheckBox, &VTLParams::fbTeethOn);
  rows.addLevel(m_ui->whiteningSlider, m_ui->whiteningSpinBox, &VTLParams::fbTeeth, &VTLParams::fbTeethOn);
  rows.addSwitch(m_ui->sharpeningCheckBox, &VTLParams::fbLipSharpOn);
  rows.addLevel(m_ui->sharpeningSlider, m_ui->sharpeningSpinBox, &VTLParams::fbLipSharp,
                &VTLParams::fbLipSharpOn);
  // A grain the engine does not know never goes back into the photo, even with the feature off.
  rows.addChoice(m_ui->sharpeningTypeComboBox, &VTLParams::fbLipSharpType, &VTLParams::fbLipSharpOn, finestGrain,
                 coarsestGrain, FieldBindings::Hold::Always);
  installWheelFilters();
  // The order is part of the stored format; inserting an entry in front would give photos already
  // saved with a grain a different one.
  m_ui->sharpeningTypeComboBox->addItem(tr("Fine"));
  m_ui->sharpeningTypeComboBox->addItem(tr("Medium"));
  m_ui->sharpeningTypeComboBox->addItem(tr("Coarse"));

  addControlGroup({m_ui->contouringCheckBox, m_ui->contouringSlider, m_ui->contouringSpinBox});
  addControlGroup({m_ui->whiteningCheckBox, m_ui->whiteningSlider, m_ui->whiteningSpinBox});
  addControlGroup({m_ui->sharpeningCheckBox, m_ui->sharpeningSlider, m_ui->sharpeningSpinBox,
                   m_ui->sharpeningTypeComboBox});
  setupHeader(m_ui->faceRadioButton, m_ui->showButton, m_ui->helpButton, QStringLiteral("ShowFaceTool"),
              Qt::Key_F, QStringLiteral("facegroup"));
}

FaceWidget::~FaceWidget() {
  delete m_ui;
}
