#include "panels/beautify/facewidget.h"

#include <QAction>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelwidth.h"
#include "panels/beautify/beautifyresources.h"
#include "panels/beautify/panelnotices.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_facewidget.h"

namespace {

constexpr int finestGrain = 0;
constexpr int coarsestGrain = 2;

} // namespace

FaceWidget::FaceWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::FaceWidget) {
  ensureBeautifyResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  setFieldRange(m_ui->contouringSlider, m_ui->contouringSpinBox, &VTLParams::fbFaceSlim);
  setFieldRange(m_ui->whiteningSlider, m_ui->whiteningSpinBox, &VTLParams::fbTeeth);
  setFieldRange(m_ui->sharpeningSlider, m_ui->sharpeningSpinBox, &VTLParams::fbLipSharp);
  installWheelFilters();
  m_ui->sharpeningTypeComboBox->addItem(tr("Fine"));
  m_ui->sharpeningTypeComboBox->addItem(tr("Medium"));
  m_ui->sharpeningTypeComboBox->addItem(tr("Coarse"));

  setGroupSwitch(m_ui->faceRadioButton);
  addControlGroup({m_ui->contouringCheckBox, m_ui->contouringSlider, m_ui->contouringSpinBox});
  addControlGroup({m_ui->whiteningCheckBox, m_ui->whiteningSlider, m_ui->whiteningSpinBox});
  addControlGroup({m_ui->sharpeningCheckBox, m_ui->sharpeningSlider, m_ui->sharpeningSpinBox,
                   m_ui->sharpeningTypeComboBox});

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_F));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowFaceTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->faceRadioButton, &QAbstractButton::toggled, this, &FaceWidget::groupRadioButtonToggled);

  const ChangeNotice notice = [this](bool moving) { emit changed(moving); };
  noticeToggles(
      this,
      {m_ui->faceRadioButton, m_ui->contouringCheckBox, m_ui->whiteningCheckBox, m_ui->sharpeningCheckBox},
      notice);
  noticeChoices(this, {m_ui->sharpeningTypeComboBox}, notice);
  noticeMoves(sliderCommits(), {m_ui->contouringSlider, m_ui->whiteningSlider, m_ui->sharpeningSlider},
              {m_ui->contouringSpinBox, m_ui->whiteningSpinBox, m_ui->sharpeningSpinBox}, notice);

  const VTLParams &defaults = defaultParams();
  m_ui->contouringSlider->setDefaultValue(defaults.fbFaceSlim);
  m_ui->whiteningSlider->setDefaultValue(defaults.fbTeeth);
  m_ui->sharpeningSlider->setDefaultValue(defaults.fbLipSharp);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &FaceWidget::helpButtonClicked);
}

FaceWidget::~FaceWidget() {
  delete m_ui;
}

void FaceWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  block.bGroupFace = m_ui->faceRadioButton->isChecked();
  block.fbFaceSlimOn = m_ui->contouringCheckBox->isChecked();
  if (block.fbFaceSlimOn)
    block.fbFaceSlim = m_ui->contouringSpinBox->value();
  block.fbTeethOn = m_ui->whiteningCheckBox->isChecked();
  if (block.fbTeethOn)
    block.fbTeeth = m_ui->whiteningSpinBox->value();
  block.fbLipSharpOn = m_ui->sharpeningCheckBox->isChecked();
  if (block.fbLipSharpOn) {
    block.fbLipSharp = m_ui->sharpeningSpinBox->value();
    block.fbLipSharpType = m_ui->sharpeningTypeComboBox->currentIndex();
  }
  // A grain the engine does not know never goes back into the photo, even with the feature off.
  block.fbLipSharpType = clampedChoice(block.fbLipSharpType, finestGrain, coarsestGrain);
}

void FaceWidget::loadParams(const QVTLParams *params) {
  // Before the signals are blocked: a waiting step is committed first.
  const ControlsUpdate update(sliderCommits());
  if (update.superseded())
    return;
  const bool wasBlocked = blockSignals(true);
  if (params != nullptr && params->count() > 0) {
    const VTLParams &block = params->block(0);
    m_ui->faceRadioButton->setChecked(block.bGroupFace);
    m_ui->contouringCheckBox->setChecked(block.fbFaceSlimOn);
    showSliderValue(m_ui->contouringSlider, m_ui->contouringSpinBox, block.fbFaceSlim);
    m_ui->whiteningCheckBox->setChecked(block.fbTeethOn);
    showSliderValue(m_ui->whiteningSlider, m_ui->whiteningSpinBox, block.fbTeeth);
    m_ui->sharpeningCheckBox->setChecked(block.fbLipSharpOn);
    showSliderValue(m_ui->sharpeningSlider, m_ui->sharpeningSpinBox, block.fbLipSharp);
    m_ui->sharpeningTypeComboBox->setCurrentIndex(
        clampedChoice(block.fbLipSharpType, finestGrain, coarsestGrain));
  }
  blockSignals(wasBlocked);
}

void FaceWidget::applyAutoCollapse() {
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->faceRadioButton->isChecked());
}

void FaceWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("facegroup")));
}

void FaceWidget::groupRadioButtonToggled(bool b) {
  showHelpIcon(m_ui->helpButton, b);
}
