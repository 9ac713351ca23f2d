/*
 * Shows one photo's RAW settings and reports edits by changed(), which the owner answers by having
 * writeRawParams fill a record. Sliders and spin boxes drive each other, and the spin boxes hold
 * the levels that are written. Moving tint or temperature selects Custom and remembers both
 * levels; choosing Custom brings the remembered levels back. Call setRawImageInfo before
 * readRawParams, because loading sets the group switch by the RAW state stored there. The panel
 * blocks its own signals while it loads, so showing a record is not reported as an edit.
 */
#include "panels/raw/rawwidget.h"

#include <QAction>
#include <QIcon>
#include <QSettings>
#include <QSignalBlocker>

#include "panels/base/panelresources.h"
#include "platform/params/vtlrawparams.h"
#include "ui_rawwidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");
// Slider positions per unit of the spin boxes.
constexpr double exposureScale = 100.0;
constexpr double fillScale = 40.0;

} // namespace

RAWWidget::RAWWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::RAWWidget) {
  ensurePanelResources();
  m_ui->setupUi(this);
  installWheelFilters();
  bindFields();

  // The position in this list is the value written to the record, Sunny being 3 for example, and
  // the last entry must stay at CustomIndex. Reordering the texts would change what records mean.
  const QString whiteBalances[] = {tr("As Shot"), tr("Incandescent"), tr("Fluorescent"), tr("Sunny"),
                                   tr("Cloudy"),  tr("Shady"),        tr("Flash"),       tr("Custom")};
  {
    const QSignalBlocker quiet(m_ui->RawWBComboBox);
    for (const QString &text : whiteBalances)
      m_ui->RawWBComboBox->addItem(QIcon(), text);
    // Qt selects the first entry added to an empty box, so the selection is cleared again until a
    // record is loaded.
    m_ui->RawWBComboBox->setCurrentIndex(-1);
  }

  setGroupSwitch(m_ui->RawRadioButton);
  addControlGroup({m_ui->resetRawButton});
  addControlGroup({m_ui->RawExposureCheckBox, m_ui->RawExposureSlider, m_ui->RawExposureDoubleSpinBox});
  addControlGroup({m_ui->RawHighlightsCheckBox, m_ui->RawHighlightsSlider, m_ui->RawHighlightSpinBox});
  addControlGroup({m_ui->RawFillCheckBox, m_ui->RawFillSlider, m_ui->RawFillDoubleSpinBox});
  addControlGroup({m_ui->RawWBCheckBox, m_ui->RawWBComboBox, m_ui->RawTintSlider, m_ui->RawTintSpinBox,
                   m_ui->RawTempSlider, m_ui->RawTempSpinBox});
  addControlGroup({m_ui->RawLensCheckBox});

  // Connected before the changed() connections below: Qt calls slots in the order of connection,
  // so a slider already follows its spin box when the owner is told.
  connectCouplings();
  connect(m_ui->resetRawButton, &QPushButton::clicked, this, &RAWWidget::resetCorrections);

  // The editor's panel always starts expanded; it still records the state for the main window's panel.
  connect(m_ui->pushButton, &QPushButton::clicked, m_ui->showButton, &QToolButton::click);
  connect(m_ui->showButton, &QToolButton::toggled, m_ui->groupBox, &QWidget::setVisible);
  m_expandAction = new QAction(this);
  m_expandAction->setCheckable(true);
  m_expandAction->setChecked(true);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_R));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  // Set before button and action are connected, so that starting expanded does not write
  // "ShowRawTool"; the arrow needs setting by hand for the same reason.
  m_ui->showButton->setChecked(true);
  m_ui->showButton->setArrowType(Qt::DownArrow);
  // Button and action mirror each other. toggled comes only on a real change, so the round ends by
  // itself, and a click or the R key both reach the handler below that stores the state.
  connect(m_ui->showButton, &QToolButton::toggled, m_expandAction, &QAction::setChecked);
  connect(m_expandAction, &QAction::toggled, m_ui->showButton, &QToolButton::setChecked);
  connect(m_expandAction, &QAction::toggled, this, [this](bool on) {
    m_ui->showButton->setArrowType(on ? Qt::DownArrow : Qt::LeftArrow);
    QSettings().setValue(QStringLiteral("ShowRawTool"), on);
  });
  addAction(m_expandAction);

  m_ui->RawNotSupportedLabel->hide();

  connect(m_ui->RawRadioButton, &QAbstractButton::toggled, this, &RAWWidget::switchToggled);
  connect(m_ui->helpButton, &QPushButton::clicked, this, &RAWWidget::helpButtonClicked);
  m_bindings.noticeSwitches(this, [this] { emit changed(); });
  connect(m_ui->RawExposureDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          [this] { emit changed(); });
  connect(m_ui->RawHighlightSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this] { emit changed(); });
  connect(m_ui->RawFillDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          [this] { emit changed(); });
  connect(m_ui->RawTintSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &RAWWidget::onTintTemperatureChanged);
  connect(m_ui->RawTempSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &RAWWidget::onTintTemperatureChanged);
  connect(m_ui->RawWBComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &RAWWidget::onComboWBChanged);

  setDefaultValues();
  m_ui->verticalLayout->setContentsMargins(0, 0, 7, 6);
}

RAWWidget::~RAWWidget() {
  delete m_ui;
}

void RAWWidget::bindFields() {
  // Before the controls are connected: a range that moves a value must not report it.
  m_bindings.addSwitch(m_ui->RawLensCheckBox, &VTLRAWParams::lensCorrection);
  m_bindings.addSwitch(m_ui->RawExposureCheckBox, &VTLRAWParams::exposureOn);
  m_bindings.addLevel(m_ui->RawExposureSlider, m_ui->RawExposureDoubleSpinBox, &VTLRAWParams::exposure,
                      exposureScale);
  m_bindings.addSwitch(m_ui->RawHighlightsCheckBox, &VTLRAWParams::highlightsOn);
  m_bindings.addLevel(m_ui->RawHighlightsSlider, m_ui->RawHighlightSpinBox, &VTLRAWParams::highlights);
  m_bindings.addSwitch(m_ui->RawFillCheckBox, &VTLRAWParams::fillLightOn);
  m_bindings.addLevel(m_ui->RawFillSlider, m_ui->RawFillDoubleSpinBox, &VTLRAWParams::fillLight, fillScale);
  m_bindings.addSwitch(m_ui->RawWBCheckBox, &VTLRAWParams::whiteBalanceOn);
  m_bindings.addLevel(m_ui->RawTempSlider, m_ui->RawTempSpinBox, &VTLRAWParams::temperature);
  m_bindings.addLevel(m_ui->RawTintSlider, m_ui->RawTintSpinBox, &VTLRAWParams::tint);

  // Ten positions are 0.1 at exposureScale, the same step as in the spin box.
  m_ui->RawExposureSlider->setSingleStep(10);
  m_ui->RawExposureDoubleSpinBox->setDecimals(2);
  m_ui->RawExposureDoubleSpinBox->setSingleStep(0.1);
  m_ui->RawExposureDoubleSpinBox->setAccelerated(true);
  m_ui->RawFillDoubleSpinBox->setDecimals(1);
  m_ui->RawFillDoubleSpinBox->setSingleStep(0.1);
  m_ui->RawTempSlider->setSingleStep(10);
  m_ui->RawTempSlider->setPageStep(500);
  m_ui->RawTempSlider->setValue(5000);
  m_ui->RawTempSpinBox->setValue(5000);
}

// Each pair calls back and forth until neither value changes. The box's rounding decides where the
// slider rests: fill light position 47 gives 47 / 40 = 1.175, the box shows 1.2, and the slider is
// moved to 48, which is 1.2 again.
void RAWWidget::connectCouplings() {
  const auto sliderValue = QOverload<int>::of(&QAbstractSlider::valueChanged);
  const auto spinValue = QOverload<int>::of(&QSpinBox::valueChanged);
  const auto doubleValue = QOverload<double>::of(&QDoubleSpinBox::valueChanged);

  connect(m_ui->RawExposureSlider, sliderValue, this,
          [this](int p) { m_ui->RawExposureDoubleSpinBox->setValue(p / exposureScale); });
  connect(m_ui->RawExposureDoubleSpinBox, doubleValue, this, [this](double v) {
    m_ui->RawExposureSlider->setValue(RawFieldBindings::sliderPosition(v, exposureScale));
  });
  connect(m_ui->RawFillSlider, sliderValue, this,
          [this](int p) { m_ui->RawFillDoubleSpinBox->setValue(p / fillScale); });
  connect(m_ui->RawFillDoubleSpinBox, doubleValue, this, [this](double v) {
    m_ui->RawFillSlider->setValue(RawFieldBindings::sliderPosition(v, fillScale));
  });
  connect(m_ui->RawHighlightsSlider, sliderValue, this, [this](int p) {
    m_ui->RawHighlightSpinBox->setValue(p);
    emit changed();
  });
  connect(m_ui->RawHighlightSpinBox, spinValue, this,
          [this](int v) { m_ui->RawHighlightsSlider->setValue(v); });
  connect(m_ui->RawTintSlider, sliderValue, this, [this](int p) {
    m_ui->RawTintSpinBox->setValue(p);
    onTintTemperatureChanged(p);
  });
  connect(m_ui->RawTintSpinBox, spinValue, this, [this](int v) { m_ui->RawTintSlider->setValue(v); });
  connect(m_ui->RawTempSlider, sliderValue, this, [this](int p) {
    m_ui->RawTempSpinBox->setValue(p);
    onTintTemperatureChanged(p);
  });
  connect(m_ui->RawTempSpinBox, spinValue, this, [this](int v) { m_ui->RawTempSlider->setValue(v); });
}

// Gives Custom a tint and temperature to bring back before the user has moved either level.
void RAWWidget::setDefaultValues() {
  VTLRAWParams defaults;
  resetRawParams(defaults);
  m_customTint = defaults.tint;
  m_customTemperature = defaults.temperature;
}

// On a photo that is not RAW the switch has no effect: the group box stays disabled and the owner
// is not told.
void RAWWidget::switchToggled(bool checked) {
  if (!m_isRaw)
    return;
  m_ui->groupBox->setEnabled(checked);
  groupRadioButtonToggled(checked);
  emit changed();
}

void RAWWidget::groupRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? questionOn : questionOff));
}

void RAWWidget::onTintTemperatureChanged(int i) {
  Q_UNUSED(i)
  {
    const QSignalBlocker quiet(this);
    // The levels are remembered before Custom is selected, because that selection runs
    // onComboWBChanged, which writes the remembered pair into the controls; the other way round,
    // the old pair would replace the value just set. The blocker holds back the changed() of that
    // nested call, leaving the one below.
    m_customTint = m_ui->RawTintSpinBox->value();
    m_customTemperature = m_ui->RawTempSpinBox->value();
    m_ui->RawWBComboBox->setCurrentIndex(CustomIndex);
  }
  emit changed();
}

void RAWWidget::onComboWBChanged(int index) {
  // Named lights leave the level controls as they are. During loading the levels come from the
  // record, so the remembered pair must not replace them.
  if (index == CustomIndex && !m_loading)
    updateTintTemperatureControls(m_customTint, m_customTemperature);
  emit changed();
}

void RAWWidget::updateTintTemperatureControls(int iTint, int iTemperature) {
  const QSignalBlocker quiet(this);
  // Shown values are no choice of the user's: the light chosen by name stays chosen.
  const QSignalBlocker quietTemperature(m_ui->RawTempSpinBox);
  const QSignalBlocker quietTemperatureSlider(m_ui->RawTempSlider);
  const QSignalBlocker quietTint(m_ui->RawTintSpinBox);
  const QSignalBlocker quietTintSlider(m_ui->RawTintSlider);
  // With the signals blocked the couplings do not run, so box and slider are each set. The
  // remembered pair stays untouched as well.
  m_ui->RawTempSpinBox->setValue(iTemperature);
  m_ui->RawTempSlider->setValue(iTemperature);
  m_ui->RawTintSpinBox->setValue(iTint);
  m_ui->RawTintSlider->setValue(iTint);
}

void RAWWidget::readRawParams(const QSharedPointer<VTLRAWParams> &params) {
  // A record the controls already show (the one they have just written) is not loaded again: loading
  // rewrites every box, also the one being typed in ("1" as "1.00"), which then refuses the next digits.
  if (params && m_ui->RawRadioButton->isChecked() == m_isRaw) {
    // The copy starts from the record itself, so fields without a control here compare equal and
    // only a control can make a difference.
    const QSharedPointer<VTLRAWParams> shown(new VTLRAWParams(*params));
    writeRawParams(shown);
    if (rawParamsEqual(*shown, *params))
      return;
  }
  // Switching the group off disables its controls, and Qt takes the focus from a disabled widget;
  // it is given back at the end.
  QWidget *focused = focusWidget();
  const QSignalBlocker quiet(this);
  m_loading = true;
  // Every switch goes off first, so that the controls it enables follow it however it ends.
  VTLRAWParams blank;
  blank.lensCorrection = blank.exposureOn = blank.highlightsOn = blank.fillLightOn = blank.whiteBalanceOn =
      false;
  blank.temperature = 5000;
  m_ui->RawRadioButton->setChecked(false);
  m_bindings.load(blank);
  m_ui->RawWBComboBox->setCurrentIndex(-1);
  if (params) {
    m_ui->RawRadioButton->setChecked(m_isRaw);
    m_bindings.load(*params);
    // Selected after the levels, since a level's change selects Custom by itself. Every value from
    // 7 up shows as Custom, so a written 129 comes back as entry 7.
    m_ui->RawWBComboBox->setCurrentIndex(params->whiteBalance >= CustomIndex ? CustomIndex
                                                                             : params->whiteBalance);
  }
  m_loading = false;
  if (focused != nullptr && focusWidget() != focused)
    focused->setFocus();
}

void RAWWidget::writeRawParams(const QSharedPointer<VTLRAWParams> &params) const {
  if (!params)
    return;
  params->customSettings = m_ui->RawRadioButton->isChecked();
  m_bindings.fill(*params);
  // Entries 0 to 6 are written as they are, while Custom, entry 7, is written as 129.
  const int index = m_ui->RawWBComboBox->currentIndex();
  // No selection means the camera's own balance: the RAW library has no mode below 0.
  params->whiteBalance = index < 0 ? 0 : (index < CustomIndex ? index : CustomWhiteBalance);
}

// Shows the tint and temperature of a record developed with a named light, without remembering
// them: after own levels of 5600 and 10, choosing Cloudy and then Custom brings 5600 and 10 back.
// A custom record is skipped, as its levels are the user's own.
void RAWWidget::showCameraWhiteBalance(const QSharedPointer<VTLRAWParams> &params) {
  if (params && params->whiteBalance != CustomWhiteBalance)
    updateTintTemperatureControls(params->tint, params->temperature);
}

void RAWWidget::resetCorrections() {
  // One reset is one change for the owner: one record, one undo step, one development.
  {
    const QSignalBlocker quiet(this);
    m_ui->RawExposureDoubleSpinBox->setValue(0.0);
    m_ui->RawExposureSlider->setValue(0);
    m_ui->RawExposureCheckBox->setChecked(true);
    m_ui->RawFillSlider->setValue(0);
    m_ui->RawFillDoubleSpinBox->setValue(0.0);
    m_ui->RawFillCheckBox->setChecked(true);
    m_ui->RawHighlightSpinBox->setValue(0);
    m_ui->RawHighlightsSlider->setValue(0);
    m_ui->RawHighlightsCheckBox->setChecked(true);
    m_ui->RawLensCheckBox->setChecked(true);
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->RawTintSlider), static_cast<QWidget *>(m_ui->RawTintSpinBox),
          static_cast<QWidget *>(m_ui->RawTempSlider), static_cast<QWidget *>(m_ui->RawTempSpinBox)})
      control->setEnabled(false);
    m_ui->RawWBComboBox->setCurrentIndex(0);
  }
  emit changed();
}

void RAWWidget::setRawImageInfo(bool isRaw, const QString &camera, const QString &lens) {
  const QSignalBlocker quiet(this);
  // Stored first, because checking the switch below runs switchToggled, which reads it.
  m_isRaw = isRaw;
  m_ui->RawNotSupportedLabel->setVisible(!isRaw);
  m_ui->resetRawButton->setVisible(isRaw);
  setAutoEnable(isRaw);
  if (isRaw) {
    m_ui->RawCameraLabel->setText(camera);
    m_ui->RawLensLabel->setText(lens);
    m_ui->groupBox->setEnabled(m_ui->RawRadioButton->isChecked());
    m_ui->RawRadioButton->setChecked(true);
    // If the switch was already on, setChecked sends no toggled, so the icon and the group box are
    // brought up to date directly.
    groupRadioButtonToggled(true);
    m_ui->groupBox->setEnabled(true);
  } else {
    m_ui->RawCameraLabel->clear();
    m_ui->RawLensLabel->clear();
    m_ui->groupBox->setEnabled(false);
  }
}

void RAWWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("rawgroup")));
}
