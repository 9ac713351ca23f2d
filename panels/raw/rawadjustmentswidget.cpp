/*
 * Shows a photo's RAW state and carries it to and from VTLRAWParams. setRawImageInfo decides
 * through m_isRaw whether the panel is active, and readRawParams relies on that answer, so it
 * should be called after it. On a RAW photo the switch is held on: switchToggled sets it again
 * whenever it goes off. Where code moves the switch with its signals blocked, it also calls
 * on_RawRadioButton_toggled by hand, as the help icon would otherwise show the old state. The menu
 * of opening actions is separate and writes straight to QSettings.
 */
#include "panels/raw/rawadjustmentswidget.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QWidgetAction>

#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "panels/raw/rawresources.h"
#include "platform/params/vtlrawparams.h"
#include "ui_rawadjustmentswidget.h"

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");
const QString rawOpenKey = QStringLiteral("AlwaysOpenRawEditor");

} // namespace

RAWAdjustmentsWidget::RAWAdjustmentsWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::RAWAdjustmentsWidget) {
  ensurePanelResources();
  ensureRawResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  installWheelFilters();

  setGroupSwitch(m_ui->RawRadioButton);
  setFollowsAutoCollapse(true);
  addControlGroup({m_ui->RawLensCheckBox});
  m_bindings.addSwitch(m_ui->RawLensCheckBox, &VTLRAWParams::lensCorrection);
  addControlGroup({m_ui->reprocessButton});
  addControlGroup({m_ui->reprocessAllButton});

  // A click on pushButton acts as one on showButton, so both open and close the panel through a
  // single toggle.
  connect(m_ui->pushButton, &QPushButton::clicked, m_ui->showButton, &QToolButton::click);
  connect(m_ui->showButton, &QToolButton::toggled, m_ui->groupBox, &QWidget::setVisible);
  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_R));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowRawTool"), m_expandAction, m_ui->showButton);
  // Applies the button's present state, since the connection above reacts to later changes alone.
  m_ui->groupBox->setVisible(m_ui->showButton->isChecked());

  QSizePolicy keep = m_ui->RawNotSupportedLabel->sizePolicy();
  // The label keeps its space while hidden, so the layout does not move when a RAW photo replaces
  // another kind.
  keep.setRetainSizeWhenHidden(true);
  m_ui->RawNotSupportedLabel->setSizePolicy(keep);
  // No photo is known yet, so the panel starts in the state for a photo that is not RAW.
  setShown(false);

  connect(m_ui->RawRadioButton, &QAbstractButton::toggled, this, &RAWAdjustmentsWidget::switchToggled);
  connect(m_ui->helpButton, &QPushButton::clicked, this, &RAWAdjustmentsWidget::helpButtonClicked);
  m_bindings.noticeSwitches(this, [this] { emit changed(); });
  connect(m_ui->reprocessButton, &QPushButton::clicked, this, [this] { emit requestEditor(CurrentImage); });
  connect(m_ui->reprocessAllButton, &QPushButton::clicked, this,
          [this] { emit requestEditor(AllRawImages); });

  m_rawMenu = new QMenu(this);
  m_rawMenu->setObjectName(QStringLiteral("rawMenu"));
  auto *caption = new QLabel(tr("Action to take when loading RAW files:"), m_rawMenu);
  caption->setObjectName(QStringLiteral("rawMenuCaption"));
  auto *captionAction = new QWidgetAction(m_rawMenu);
  captionAction->setDefaultWidget(caption);
  // Disabled so that the caption reads as a heading and cannot be triggered like the actions below
  // it.
  captionAction->setEnabled(false);
  m_rawMenu->addAction(captionAction);
  m_rawOpenGroup = new QActionGroup(this);
  m_rawOpenGroup->setExclusive(true);
  const QString texts[] = {tr("Open in RAW Editor"), tr("Open in Vantelo"), tr("Ask when I open RAW files")};
  // The number is an index into texts; without a stored setting it is 2, to ask.
  const int stored = QSettings().value(rawOpenKey, 2).toInt();
  for (int value = 0; value < 3; ++value) {
    QAction *action = m_rawOpenGroup->addAction(texts[value]);
    action->setCheckable(true);
    action->setData(value);
    // A stored number outside 0 to 2 matches no action and leaves the group without a check mark.
    action->setChecked(value == stored);
    // The triggered signal comes from activating the action, not from setChecked, so building the
    // menu does not write the setting.
    connect(action, &QAction::triggered, this, [action, value] {
      action->setChecked(true);
      QSettings().setValue(rawOpenKey, value);
    });
    m_rawMenu->addAction(action);
  }
  m_ui->rawMenuButton->setMenu(m_rawMenu);
}

RAWAdjustmentsWidget::~RAWAdjustmentsWidget() {
  delete m_ui;
}

// Looks the action up by the number stored in its data; a value outside 0 to 2 returns null, which
// callers have to expect.
QAction *RAWAdjustmentsWidget::rawOpenAction(int value) const {
  for (QAction *action : m_rawOpenGroup->actions())
    if (action->data().toInt() == value)
      return action;
  return nullptr;
}

void RAWAdjustmentsWidget::switchToggled() {
  // On a RAW photo the switch cannot stay off; on any other photo it develops nothing, so it reports
  // nothing either.
  if (!m_isRaw)
    return;
  m_ui->groupBox->setEnabled(true);
  if (!m_ui->RawRadioButton->isChecked()) {
    // Without the blocker, setting the switch back would enter this method again and emit changed
    // twice for one click.
    const QSignalBlocker quiet(m_ui->RawRadioButton);
    m_ui->RawRadioButton->setChecked(true);
    on_RawRadioButton_toggled(true);
  }
  emit changed();
}

void RAWAdjustmentsWidget::on_RawRadioButton_toggled(bool checked) {
  m_ui->helpButton->setIcon(QIcon(checked ? questionOn : questionOff));
}

// The label for unsupported photos and the RAW controls exclude each other: one side is visible at
// a time.
void RAWAdjustmentsWidget::setShown(bool raw) {
  m_ui->RawNotSupportedLabel->setVisible(!raw);
  m_ui->RawCameraLabel->setVisible(raw);
  m_ui->RawLensLabel->setVisible(raw);
  m_ui->RawLensCheckBox->setVisible(raw);
  m_ui->reprocessButton->setVisible(raw);
  m_ui->reprocessAllButton->setVisible(raw);
}

void RAWAdjustmentsWidget::setRawImageInfo(bool isRaw, const QString &camera, const QString &lens) {
  const QSignalBlocker quiet(this);
  // Set before anything else, because readRawParams and switchToggled decide by it.
  m_isRaw = isRaw;
  {
    // Keeps switchToggled from running for a change that comes from the photo and not from the
    // user.
    const QSignalBlocker quietSwitch(m_ui->RawRadioButton);
    m_ui->RawRadioButton->setChecked(isRaw);
    on_RawRadioButton_toggled(isRaw);
  }
  setShown(isRaw);
  // For other photos the old texts may stay, as setShown has hidden both labels.
  if (isRaw) {
    m_ui->RawCameraLabel->setText(camera);
    m_ui->RawLensLabel->setText(lens);
  }
  setAutoEnable(isRaw);
  m_ui->groupBox->setEnabled(isRaw && m_ui->RawRadioButton->isChecked());
}

// Loads the switch and lens correction without emitting changed; a null pointer leaves the panel
// as it is.
void RAWAdjustmentsWidget::readRawParams(const QSharedPointer<VTLRAWParams> &params) {
  if (!params)
    return;
  const QSignalBlocker quiet(this);
  {
    const QSignalBlocker quietSwitch(m_ui->RawRadioButton);
    const QSignalBlocker quietLens(m_ui->RawLensCheckBox);
    // A RAW photo shows the switch on even if its parameters carry no custom settings.
    m_ui->RawRadioButton->setChecked(m_isRaw || params->customSettings);
    m_bindings.load(*params);
    on_RawRadioButton_toggled(m_ui->RawRadioButton->isChecked());
  }
  // The switch can be on for a photo that is not RAW through customSettings, so m_isRaw is needed
  // too before the controls are enabled.
  m_ui->groupBox->setEnabled(m_isRaw && m_ui->RawRadioButton->isChecked());
  // Comes last because it opens or closes the panel by the switch as just loaded.
  applyAutoCollapse();
}

// The counterpart of readRawParams. On a RAW photo the switch is held on, so customSettings is
// written as true even if it was read as false.
void RAWAdjustmentsWidget::writeRawParams(const QSharedPointer<VTLRAWParams> &params) const {
  if (!params)
    return;
  params->customSettings = m_ui->RawRadioButton->isChecked();
  m_bindings.fill(*params);
}

// With auto-collapse on, the panel opens when the switch is on and closes when it is off;
// otherwise it stays as the user left it.
void RAWAdjustmentsWidget::applyAutoCollapse() {
  if (m_autoCollapse)
    m_ui->showButton->setChecked(m_ui->RawRadioButton->isChecked());
}

void RAWAdjustmentsWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("rawgroup")));
}
