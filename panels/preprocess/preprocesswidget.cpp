#include "panels/preprocess/preprocesswidget.h"

#include <cmath>

#include <QAction>
#include <QIcon>
#include <QStandardItemModel>

#include "environment/environment.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "ui_preprocesswidget.h"

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerToolPanelResources() {
  Q_INIT_RESOURCE(toolpanels);
}

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");

// Slider steps per exposure value.
constexpr double evScale = 20.0;

} // namespace

int PreprocessWidget::storedEV(double ev) {
  return static_cast<int>(ev >= 0.0 ? (ev + 1.0) * -evScale : (ev - 1.0) * -evScale);
}

double PreprocessWidget::shownEV(int stored) {
  const double x = stored / -evScale;
  if (x >= 1.0)
    return x - 1.0;
  if (x <= -1.0)
    return x + 1.0;
  return 0.0;
}

PreprocessWidget::PreprocessWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::PreprocessWidget) {
  ensurePanelResources();
  static const bool registered = [] {
    registerToolPanelResources();
    return true;
  }();
  Q_UNUSED(registered)
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  const ParamField &ev = paramField(&VTLParams::iPreprocessEV);
  m_ui->evSlider->setRange(static_cast<int>(ev.minimum), static_cast<int>(ev.maximum));
  m_ui->evDoubleSpinBox->setRange(ev.minimum / evScale, ev.maximum / evScale);
  setFieldRange(m_ui->ndStrengthSlider, m_ui->ndStrengthSpinBox, &VTLParams::iNeutralDensity);
  setFieldRange(m_ui->lutStrengthSlider, m_ui->lutStrengthSpinBox, &VTLParams::iInLUTstrength);
  // No wheel filters: the wheel acts on these controls as on plain ones.
  setGroupSwitch(m_ui->preprocessRadioButton);
  addControlGroup({m_ui->evCheckBox, m_ui->evSlider, m_ui->evDoubleSpinBox, m_ui->evLabel});
  addControlGroup({m_ui->ndCheckBox, m_ui->ndStrengthSlider, m_ui->ndStrengthSpinBox});
  addControlGroup({m_ui->lutCheckBox, m_ui->lutComboBox, m_ui->lutStrengthSlider, m_ui->lutStrengthSpinBox,
                   m_ui->lutStrengthLabel});

  m_expandAction = new QAction(this);
  m_expandAction->setCheckable(true);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_P));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowPreprocessTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->preprocessRadioButton, &QAbstractButton::toggled, this,
          &PreprocessWidget::preprocessRadioButtonToggled);

  connect(m_ui->evDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          &PreprocessWidget::evSpinboxChanged);

  auto still = [this] { emit changed(false); };
  for (QAbstractButton *box :
       {static_cast<QAbstractButton *>(m_ui->preprocessRadioButton),
        static_cast<QAbstractButton *>(m_ui->evCheckBox), static_cast<QAbstractButton *>(m_ui->lutCheckBox),
        static_cast<QAbstractButton *>(m_ui->ndCheckBox)})
    connect(box, &QAbstractButton::toggled, this, still);
  connect(m_ui->lutComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, still);
  for (SliderWrapper *slider : {m_ui->ndStrengthSlider, m_ui->lutStrengthSlider})
    sliderCommits().watch(slider, [this](int, bool moving) { emit changed(moving); });
  // The spin box follows first, so that its change is reported ahead of the slider's.
  sliderCommits().watch(m_ui->evSlider, [this](int value, bool moving) {
    m_ui->evDoubleSpinBox->setValue(value / evScale);
    emit changed(moving);
  });
  for (SpinBoxWrapper *spin : {m_ui->lutStrengthSpinBox, m_ui->ndStrengthSpinBox})
    sliderCommits().watch(spin, [this](int, bool moving) { emit changed(moving); });
  connect(m_ui->evDoubleSpinBox, QOverload<double, bool>::of(&DoubleSpinBoxWrapper::valueChanged), this,
          [this](double, bool moving) { emit changed(moving); });

  const VTLParams &defaults = defaultParams();
  m_ui->ndStrengthSlider->setDefaultValue(defaults.iNeutralDensity);
  m_ui->lutStrengthSlider->setDefaultValue(defaults.iInLUTstrength);
  m_ui->evSlider->setDefaultValue(defaults.iPreprocessEV / -evScale);
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &PreprocessWidget::helpButtonClicked);
}

PreprocessWidget::~PreprocessWidget() {
  delete m_ui;
}

void PreprocessWidget::setLutGroups(const QList<LookGroup *> &groups) {
  // A rebuilt list is no choice of the user's: it must not reach the photo.
  const bool wasBlocked = blockSignals(true);
  m_ui->lutComboBox->clear();
  m_lutGroups = groups;
  const QString lang = Environment::uiLanguage();
  auto *model = new QStandardItemModel(m_ui->lutComboBox);
  for (const LookGroup *group : groups) {
    if (group == nullptr)
      continue;
    auto *row = new QStandardItem(group->localizedName(lang));
    row->setFlags(Qt::ItemIsEnabled);
    for (const Look *look : group->looks()) {
      auto *item = new QStandardItem(look->name(lang));
      item->setData(look->id(), Qt::UserRole);
      item->setData(look->name(lang), Qt::ToolTipRole);
      row->appendRow(item);
    }
    model->appendRow(row);
  }
  // The combo deletes the model it held when that model is its child, as every model filled here is.
  m_ui->lutComboBox->setModel(model);
  m_ui->lutCheckBox->setCheckable(!groups.isEmpty());
  blockSignals(wasBlocked);
}

void PreprocessWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  block.bGroupPreprocess = m_ui->preprocessRadioButton->isChecked();
  block.bPreprocessEV = m_ui->evCheckBox->isChecked();
  if (block.bPreprocessEV)
    block.iPreprocessEV = storedEV(m_ui->evDoubleSpinBox->value());
  block.bNeutralDensity = m_ui->ndCheckBox->isChecked();
  block.iNeutralDensity = m_ui->ndStrengthSpinBox->value();
  block.binLUT = m_ui->lutCheckBox->isChecked();
  if (block.binLUT) {
    clearGuid(block.inLUT);
    const QVariant id = m_ui->lutComboBox->currentData(Qt::UserRole);
    if (id.isValid() && !id.isNull())
      block.inLUT = guidFromHex(id.toString().toUtf8().toStdString());
  }
  block.iInLUTstrength = m_ui->lutStrengthSpinBox->value();
}

void PreprocessWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  if (update.superseded() || params == nullptr || params->count() == 0)
    return;
  const VTLParams &block = params->block(0);
  const bool wasBlocked = blockSignals(true);
  m_ui->preprocessRadioButton->setChecked(block.bGroupPreprocess);
  m_ui->evCheckBox->setChecked(block.bPreprocessEV);
  const double ev = shownEV(block.iPreprocessEV);
  m_ui->evDoubleSpinBox->setValue(ev);
  m_ui->evSlider->setValue(static_cast<int>(std::lround(m_ui->evDoubleSpinBox->value() * evScale)));
  m_ui->ndCheckBox->setChecked(block.bNeutralDensity);
  showSliderValue(m_ui->ndStrengthSlider, m_ui->ndStrengthSpinBox, block.iNeutralDensity);
  m_ui->lutCheckBox->setChecked(block.binLUT);
  showSliderValue(m_ui->lutStrengthSlider, m_ui->lutStrengthSpinBox, block.iInLUTstrength);
  if (!block.inLUT.isNone()) {
    const QModelIndex index = m_ui->lutComboBox->findIndex(QString::fromStdString(guidToHex(block.inLUT)),
                                                           Qt::UserRole, Qt::MatchRecursive);
    if (index.isValid())
      m_ui->lutComboBox->selectIndex(index);
  }
  blockSignals(wasBlocked);
}

void PreprocessWidget::applyDetection(const QVTLParams *, const VTLDetector *) {
  const bool wasBlocked = blockSignals(true);
  blockSignals(wasBlocked);
}

void PreprocessWidget::evSpinboxChanged(double x) {
  // A hair toward the step, so that two-decimal values such as 0.15 are not truncated one step short.
  const double steps = x * evScale;
  m_ui->evSlider->setValue(static_cast<int>(steps + (steps >= 0.0 ? 1e-9 : -1e-9)));
}

void PreprocessWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("preprocessgroup")));
}

void PreprocessWidget::preprocessRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? questionOn : questionOff));
}
