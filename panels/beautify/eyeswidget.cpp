/*
 * Builds the eye panel by pairing form controls with VTLParams members. The constructor registers
 * switches, strength rows and the catchlight shape with the bindings inherited from BeautyPanel,
 * and then groups the controls and sets up the header. The class has no load or store code of its
 * own, so a new control needs its row here as well as its place in a control group.
 */
#include "panels/beautify/eyeswidget.h"

#include "panels/base/panelwidth.h"
#include "platform/params/vtlparams.h"
#include "ui_eyeswidget.h"

namespace {

// The catchlight shapes are stored from 1 (umbrella) to 5 (outdoors), the combo counts from 0.
constexpr int firstShape = 1;
constexpr int lastShape = 5;

} // namespace

EyesWidget::EyesWidget(QWidget *parent) : BeautyPanel(parent), m_ui(new Ui::EyesWidget) {
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  FieldBindings &rows = bindings();
  rows.addSwitch(m_ui->eyesRadioButton, &VTLParams::bGroupEyes);
  rows.addSwitch(m_ui->autoRedeyeCheckBox, &VTLParams::redeye);
  rows.addSwitch(m_ui->enhanceCheckBox, &VTLParams::fbEyeEnhanceOn);
  // A strength row names the slider, the spin box, the strength member and the switch member that
  // belongs to it; the checkbox itself has its own row above.
  rows.addLevel(m_ui->enhanceSlider, m_ui->enhanceSpinBox, &VTLParams::fbEyeEnhance, &VTLParams::fbEyeEnhanceOn);
  rows.addSwitch(m_ui->enlargeCheckBox, &VTLParams::fbEyeEnlargeOn);
  rows.addLevel(m_ui->enlargeSlider, m_ui->enlargeSpinBox, &VTLParams::fbEyeEnlarge, &VTLParams::fbEyeEnlargeOn);
  rows.addSwitch(m_ui->darkCirclesCheckBox, &VTLParams::fbEyeCirclesOn);
  rows.addLevel(m_ui->darkCirclesSlider, m_ui->darkCirclesSpinBox, &VTLParams::fbEyeCircles,
                &VTLParams::fbEyeCirclesOn);
  rows.addSwitch(m_ui->catchlightsCheckBox, &VTLParams::fbCatchlightOn);
  rows.addLevel(m_ui->catchlightsSlider, m_ui->catchlightsSpinBox, &VTLParams::fbCatchlight,
                &VTLParams::fbCatchlightOn);
  // A shape the engine does not know never goes back into the photo, even with catchlights off.
  rows.addChoice(m_ui->catchlightsComboBox, &VTLParams::fbCatchlightMode, &VTLParams::fbCatchlightOn, firstShape,
                 lastShape, FieldBindings::Hold::Always, 1);
  installWheelFilters();
  // The order must follow the stored numbering, because the binding works with positions:
  // "Softbox" is entry 2 and is stored as 3. A new shape also needs lastShape raised.
  for (const QString &shape :
       {tr("Umbrella"), tr("Ringlight"), tr("Softbox"), tr("Beauty Dish"), tr("Outdoors")})
    m_ui->catchlightsComboBox->addItem(shape);

  addControlGroup({m_ui->autoRedeyeCheckBox});
  addControlGroup({m_ui->enhanceCheckBox, m_ui->enhanceSlider, m_ui->enhanceSpinBox});
  addControlGroup({m_ui->enlargeCheckBox, m_ui->enlargeSlider, m_ui->enlargeSpinBox});
  addControlGroup({m_ui->darkCirclesCheckBox, m_ui->darkCirclesSlider, m_ui->darkCirclesSpinBox});
  addControlGroup({m_ui->catchlightsCheckBox, m_ui->catchlightsSlider, m_ui->catchlightsSpinBox,
                   m_ui->catchlightsComboBox});
  setupHeader(m_ui->eyesRadioButton, m_ui->showButton, m_ui->helpButton, QStringLiteral("ShowEyesTool"),
              Qt::Key_E, QStringLiteral("eyesgroup"));
}

EyesWidget::~EyesWidget() {
  // The generated form class is no QObject, so Qt's parent ownership does not free it; the widgets
  // it points to are children of the panel.
  delete m_ui;
}
