/*
 * Ties the controls of three pre-correction steps to fields of parameter block 0 through
 * m_bindings, which fills, loads and reports edits. Exposure values pass through storedEV and
 * shownEV on the way, since the stored number has an offset and the opposite sign. Programmatic
 * changes block this widget's own signals, not those of the controls, so the wiring between
 * controls keeps working while changed stays silent.
 */
#include "panels/preprocess/preprocesswidget.h"

#include <QAction>
#include <QIcon>
#include <QStandardItemModel>

#include "environment/environment.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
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

// Moves the value one stop away from zero, flips the sign and scales by 20: 0.5 becomes 1.5 * -20
// = -30, -0.5 becomes 30 and 0 becomes -20. The cast drops any fraction towards zero.
int PreprocessWidget::storedEV(double ev) {
  return static_cast<int>(ev >= 0.0 ? (ev + 1.0) * -evScale : (ev - 1.0) * -evScale);
}

// Undoes storedEV: -30 gives 1.5 and so 0.5, 30 gives -0.5, and -20 gives 0. Stored values from
// -19 to 19 lie inside the one-stop offset, which storedEV does not produce, and read as 0.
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
  // The static initialiser runs once per process, however many of these panels are created.
  static const bool registered = [] {
    registerToolPanelResources();
    return true;
  }();
  Q_UNUSED(registered)
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  m_bindings.addSwitch(m_ui->preprocessRadioButton, &VTLParams::bGroupPreprocess);
  m_bindings.addSwitch(m_ui->evCheckBox, &VTLParams::bPreprocessEV);
  // Slider, spin box and field use different units, so the binding is given both conversions along
  // with the number of slider steps per stop.
  m_bindings.addRealLevel(m_ui->evSlider, m_ui->evDoubleSpinBox, &VTLParams::iPreprocessEV,
                          &VTLParams::bPreprocessEV,
                          {&PreprocessWidget::shownEV, &PreprocessWidget::storedEV, evScale});
  m_bindings.addSwitch(m_ui->ndCheckBox, &VTLParams::bNeutralDensity);
  m_bindings.addLevel(m_ui->ndStrengthSlider, m_ui->ndStrengthSpinBox, &VTLParams::iNeutralDensity);
  m_bindings.addSwitch(m_ui->lutCheckBox, &VTLParams::binLUT);
  m_bindings.addLookChoice(m_ui->lutComboBox, &VTLParams::inLUT, &VTLParams::binLUT);
  m_bindings.addLevel(m_ui->lutStrengthSlider, m_ui->lutStrengthSpinBox, &VTLParams::iInLUTstrength);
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

  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { emit changed(moving); });
  // Until a photo's values arrive the controls show the defaults.
  m_bindings.load(defaultParams());
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &PreprocessWidget::helpButtonClicked);
}

PreprocessWidget::~PreprocessWidget() {
  delete m_ui;
}

// Builds a two-level list of groups with their looks. The pointers are kept, not owned, and null
// groups stay in m_lutGroups although they get no row.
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
    // Enabled without being selectable: the group's name serves as a heading that cannot be
    // chosen.
    row->setFlags(Qt::ItemIsEnabled);
    for (const Look *look : group->looks()) {
      auto *item = new QStandardItem(look->name(lang));
      // The entry carries the look's id instead of a pointer to it.
      item->setData(look->id(), Qt::UserRole);
      item->setData(look->name(lang), Qt::ToolTipRole);
      row->appendRow(item);
    }
    model->appendRow(row);
  }
  // The combo deletes the model it held when that model is its child, as every model filled here is.
  m_ui->lutComboBox->setModel(model);
  // Without groups there is no input look to apply, so the box cannot be ticked.
  m_ui->lutCheckBox->setCheckable(!groups.isEmpty());
  // Restores the earlier state instead of unblocking outright, so a caller that had already
  // blocked the signals keeps them blocked.
  blockSignals(wasBlocked);
}

void PreprocessWidget::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  m_bindings.fill(params->block(0));
}

void PreprocessWidget::loadParams(const QVTLParams *params) {
  const ControlsUpdate update(sliderCommits());
  // Creating the update can commit a waiting slider step; if that makes these values out of date,
  // the controls must not be set back to them.
  if (update.superseded() || params == nullptr || params->count() == 0)
    return;
  const bool wasBlocked = blockSignals(true);
  m_bindings.load(params->block(0));
  blockSignals(wasBlocked);
}

void PreprocessWidget::applyDetection(const QVTLParams *, const VTLDetector *) {
  const bool wasBlocked = blockSignals(true);
  blockSignals(wasBlocked);
}

void PreprocessWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("preprocessgroup")));
}

void PreprocessWidget::preprocessRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? questionOn : questionOff));
}
