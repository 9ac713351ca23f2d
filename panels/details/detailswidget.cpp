#include "panels/details/detailswidget.h"

#include <cmath>

#include <QAction>
#include <QIcon>

#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_detailswidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

} // namespace

DetailsWidget::DetailsWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::DetailsWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  m_ui->noiseComboBox->addItem(tr("Default"));
  m_ui->noiseComboBox->addItem(tr("Portrait"));
  m_ui->noiseComboBox->addItem(tr("Night"));
  m_ui->noiseComboBox->addItem(tr("Camera Phone"));
  m_ui->noiseComboBox->addItem(tr("Strongest"));

  setFieldRange(m_ui->sharpeningSlider, m_ui->sharpeningSpinBox, &VTLParams::shrp_scal_1, 100.0);
  setFieldRange(m_ui->strengthSlider2, m_ui->strengthSpinBox, &VTLParams::noiseStrength);
  setFieldRange(m_ui->detailsSlider, m_ui->detailsSpinBox, &VTLParams::noiseDetail);
  installWheelFilters();
  setGroupSwitch(m_ui->detailsRadioButton);
  setFollowsAutoCollapse(true);
  addControlGroup({m_ui->sharpeningCheckBox, m_ui->sharpeningSlider, m_ui->sharpeningSpinBox});
  addControlGroup({m_ui->noiseCheckBox, m_ui->noiseComboBox, m_ui->strengthSlider2, m_ui->strengthSpinBox,
                   m_ui->detailsSlider, m_ui->detailsSpinBox});

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_D));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowDetailsTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->detailsRadioButton, &QAbstractButton::toggled, this, &DetailsWidget::groupRadioButtonToggled);

  auto still = [this] { emit changed(false); };
  for (QAbstractButton *box : {static_cast<QAbstractButton *>(m_ui->detailsRadioButton),
                               static_cast<QAbstractButton *>(m_ui->sharpeningCheckBox),
                               static_cast<QAbstractButton *>(m_ui->noiseCheckBox)})
    connect(box, &QAbstractButton::toggled, this, still);
  connect(m_ui->noiseComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, still);
  // From the event loop, so that the owner reads both controls of a pair in step.
  for (SliderWrapper *slider : {m_ui->sharpeningSlider, m_ui->strengthSlider2, m_ui->detailsSlider})
    sliderCommits().watch(slider, [this](int, bool moving) { emit changed(moving); });
  for (SpinBoxWrapper *spin : {m_ui->sharpeningSpinBox, m_ui->strengthSpinBox, m_ui->detailsSpinBox})
    sliderCommits().watch(spin, [this](int, bool moving) { emit changed(moving); });

  const VTLParams &defaults = defaultParams();
  m_ui->sharpeningSlider->setDefaultValue(defaults.shrp_scal_1 * 100.0f);
  m_ui->strengthSlider2->setDefaultValue(defaults.noiseStrength);
  m_ui->detailsSlider->setDefaultValue(defaults.noiseDetail);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &DetailsWidget::helpButtonClicked);
}

DetailsWidget::~DetailsWidget() {
  delete m_ui;
}

void DetailsWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  block.bGroupDetails = m_ui->detailsRadioButton->isChecked();
  block.sharpenOn = m_ui->sharpeningCheckBox->isChecked();
  if (block.sharpenOn)
    block.shrp_scal_1 = static_cast<float>(static_cast<double>(m_ui->sharpeningSpinBox->value()) / 100.0);
  block.noiseRemovalOn = m_ui->noiseCheckBox->isChecked();
  // A preset number the noise step knows only; with none selected the stored one stays.
  const int preset = m_ui->noiseComboBox->currentIndex();
  if (block.noiseRemovalOn && preset >= 0)
    block.presetNumber = preset;
  block.noiseStrength = m_ui->strengthSpinBox->value();
  block.noiseDetail = m_ui->detailsSpinBox->value();
}

void DetailsWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() == 0)
    return;
  const VTLParams &block = params->block(0);
  const bool wasBlocked = blockSignals(true);
  m_ui->detailsRadioButton->setChecked(block.bGroupDetails);
  m_ui->sharpeningCheckBox->setChecked(block.sharpenOn);
  showSliderValue(m_ui->sharpeningSlider, m_ui->sharpeningSpinBox,
                  static_cast<int>(std::lround(static_cast<double>(block.shrp_scal_1) * 100.0)));
  m_ui->noiseCheckBox->setChecked(block.noiseRemovalOn);
  m_ui->noiseComboBox->setCurrentIndex(block.presetNumber);
  showSliderValue(m_ui->strengthSlider2, m_ui->strengthSpinBox, block.noiseStrength);
  showSliderValue(m_ui->detailsSlider, m_ui->detailsSpinBox, block.noiseDetail);
  blockSignals(wasBlocked);
}

void DetailsWidget::applyDetection(const QVTLParams *, const VTLDetector *detector) {
  const ControlsUpdate update(sliderCommits());
  if (detector == nullptr)
    return;
  const bool wasBlocked = blockSignals(true);
  const bool noise = detector->noiseDetected;
  m_ui->noiseDetectedLabel->setText(noise ? tr("Noise has been detected.")
                                          : tr("No noise has been detected."));
  m_ui->noiseCheckBox->setEnabled(noise);
  m_ui->noiseCheckBox->setCheckable(noise);
  m_ui->groupBox->setEnabled(noise);
  if (!noise)
    m_ui->noiseComboBox->setEnabled(true);
  blockSignals(wasBlocked);
}

void DetailsWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("detailsgroup")));
}

void DetailsWidget::groupRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? questionOn : questionOff));
}
