/*
 * Keeps the two combo boxes, the shared model's current look and parameter block 0 in step. A
 * choice in a combo goes to the model through setCurrentLook; the model's currentLookChanged comes
 * back to modelCurrentLookChanged, which moves the controls with m_following set so that their
 * handlers do not choose again. A row in the group combo, in m_groups and at the model's top level
 * is meant to be the same number, so code that inserts or removes a group has to change the combo
 * and m_groups together. loadParams and fillParams carry the state from and to the parameters.
 */
#include "panels/looks/lookswidget.h"

#include <QAction>
#include <QIcon>
#include <QStandardItemModel>

#include "browsers/looks/looksmodel.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/base/fieldcontrols.h"
#include "panels/base/panelresources.h"
#include "panels/base/panelwidth.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "ui_lookswidget.h"

namespace {

// The text is also stored under Qt::UserRole, where fillParams looks to see whether the combo has
// a current entry at all. The flags leave out editing and dragging.
QStandardItem *comboItem(const QString &text) {
  auto *item = new QStandardItem(text);
  item->setData(text, Qt::UserRole);
  item->setToolTip(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

} // namespace

// The model made here is a child of the widget and keeps m_model non-null until setLooksModel
// supplies the shared one. Its signals are not connected; that wiring belongs to setLooksModel.
LooksWidget::LooksWidget(QWidget *parent)
    : GenericToolWidget(parent), m_ui(new Ui::LooksWidget), m_model(new LooksModel(this)) {
  ensurePanelResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  m_bindings.addSwitch(m_ui->looksRadioButton, &VTLParams::bGroupLooks);
  m_bindings.addLevel(m_ui->lookStrengthSliderOut, m_ui->strengthSpinBoxOut, &VTLParams::iOutLUTstrength);
  // The slider and spin box are not yet wired to each other at this point, so both are given the
  // default together.
  showSliderValue(m_ui->lookStrengthSliderOut, m_ui->strengthSpinBoxOut, defaultParams().iOutLUTstrength);
  installWheelFilters();

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_L));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowLooksTool"), m_expandAction, m_ui->showButton);
  connect(m_ui->showButton, &QToolButton::toggled, m_ui->groupBox, &QWidget::setVisible);
  // The toggled signal reports changes alone, so the state the button already has must be applied
  // by hand once.
  m_ui->groupBox->setVisible(m_ui->showButton->isChecked());

  setGroupSwitch(m_ui->looksRadioButton);
  addControlGroup({m_ui->lookCheckBox, m_ui->groupLookComboBox, m_ui->lookComboBox,
                   m_ui->lookStrengthSliderOut, m_ui->strengthSpinBoxOut, m_ui->strengthLabelOut});

  connect(m_ui->looksRadioButton, &QAbstractButton::toggled, this, &LooksWidget::groupSwitchToggled);
  connect(m_ui->lookCheckBox, &QAbstractButton::toggled, this, &LooksWidget::lookCheckBoxToggled);
  connect(m_ui->lookComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &LooksWidget::lookChosen);
  connect(m_ui->groupLookComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &LooksWidget::groupSelectionChanged);

  connect(m_ui->lookStrengthSliderOut, QOverload<int, bool>::of(&SliderWrapper::valueChanged), this,
          [this](int value, bool) { m_ui->strengthSpinBoxOut->setValue(value); });
  connect(m_ui->strengthSpinBoxOut, QOverload<int, bool>::of(&SpinBoxWrapper::valueChanged), this,
          [this](int value, bool) { m_ui->lookStrengthSliderOut->setValue(value); });
  // From the event loop, so that the owner reads slider and spin box in step.
  auto moved = [this](int, bool moving) { emit changed(moving); };
  sliderCommits().watch(m_ui->lookStrengthSliderOut, moved);
  sliderCommits().watch(m_ui->strengthSpinBoxOut, moved);

  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &LooksWidget::helpButtonClicked);
  // There is no looks store to buy from.
  m_ui->buyButton->hide();
}

LooksWidget::~LooksWidget() {
  delete m_ui;
}

int LooksWidget::strength() const {
  return m_ui->lookStrengthSliderOut->value();
}

// Passing null leaves the present model in place. The order matters: the old model is disconnected
// first, the groups are filled before the first one is selected, and the current look is cleared
// last, so the panel starts on the new model without a look.
void LooksWidget::setLooksModel(LooksModel *model) {
  if (!model)
    return;
  // Drops the old model's connections to this widget; otherwise its later changes would still move
  // the combos, which by then show another model's rows.
  if (m_model)
    disconnect(m_model, nullptr, this, nullptr);
  m_model = model;
  fillGroupComboBox(model->groups());
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &parent, int first, int) { rowsInserted(parent, first); });
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex &parent, int first, int) { removeGroup(parent, first); });
  connect(model, &LooksModel::currentLookChanged, this, &LooksWidget::modelCurrentLookChanged);
  // The group combo was filled with its signals blocked, so nothing has listed the looks of group
  // 0 yet.
  if (!m_groups.isEmpty())
    groupSelectionChanged(0);
  model->setCurrentLook(QModelIndex());
}

void LooksWidget::fillGroupComboBox(const QList<LookGroup *> &groups) {
  const QSignalBlocker blocker(m_ui->groupLookComboBox);
  m_ui->groupLookComboBox->clear();
  m_groups.clear();
  // The item model is a child of the combo, which deletes such a model when another one replaces
  // it.
  m_ui->groupLookComboBox->setModel(new QStandardItemModel(m_ui->groupLookComboBox));
  // Passing the present size as the row appends, so the groups keep the order of the list.
  for (LookGroup *group : groups)
    addGroupItem(group, m_groups.size());
  // With no groups there is no look to switch on, so the box cannot be ticked.
  m_ui->lookCheckBox->setCheckable(!m_groups.isEmpty());
  m_ui->looksRadioButton->setChecked(false);
  m_ui->lookCheckBox->setChecked(false);
}

// Inserts into m_groups and into the combo at one and the same row, which is what lets
// groupSelectionChanged use the combo's index on m_groups. A null group changes neither.
void LooksWidget::addGroupItem(LookGroup *group, int row) {
  auto *items = qobject_cast<QStandardItemModel *>(m_ui->groupLookComboBox->model());
  if (!items || !group)
    return;
  // A row beyond the end becomes an append: row 5 with 3 groups is taken as 3.
  row = qBound(0, row, m_groups.size());
  m_groups.insert(row, group);
  items->insertRow(row, comboItem(group->localizedName(QString())));
}

// Swaps in a new list instead of editing the old one. A null group gives an empty combo, whose
// current data then reads as a null look. The swap can move the combo's index and so reach
// lookChosen, which m_following or a signal blocker has to hold back when the change is not a
// choice.
void LooksWidget::fillLookComboBox(LookGroup *group) {
  auto *items = new QStandardItemModel(m_ui->lookComboBox);
  if (group) {
    for (Look *look : group->looks()) {
      QStandardItem *item = comboItem(look->name());
      // The pointer itself travels with the entry, so lookChosen and fillParams need no search by
      // name, and two looks of the same name stay distinct.
      item->setData(QVariant::fromValue(look), Qt::UserRole + 1);
      items->appendRow(item);
    }
  }
  m_ui->lookComboBox->setModel(items);
  if (items->rowCount() > 0)
    m_ui->lookComboBox->setCurrentIndex(0);
}

// Runs from the combo and also directly from setLooksModel. An index of -1, which a combo without
// a current entry reports, is ignored. After the refill the look now shown is passed to the model
// if the switch is on and the panel is not itself following the model.
void LooksWidget::groupSelectionChanged(int index) {
  if (index < 0 || index >= m_groups.size())
    return;
  fillLookComboBox(m_groups.at(index));
  const QModelIndex look = comboLookIndex();
  if (look.isValid() && m_ui->looksRadioButton->isChecked() && !m_following)
    m_model->setCurrentLook(look);
}

// Uses the combos' row numbers directly as model rows: group entry 2 with look entry 5 becomes row
// 5 under top-level row 2. This holds as long as the combos list groups and looks in the model's
// order.
QModelIndex LooksWidget::comboLookIndex() const {
  if (!m_model)
    return QModelIndex();
  const QModelIndex group = m_model->index(m_ui->groupLookComboBox->currentIndex(), 0);
  return group.isValid() ? m_model->index(m_ui->lookComboBox->currentIndex(), 0, group) : QModelIndex();
}

// Finds the model row from the look's pointer. An empty combo yields a null look and stops here,
// and a look that is already current is not set a second time.
void LooksWidget::lookChosen() {
  Look *look = m_ui->lookComboBox->currentData(Qt::UserRole + 1).value<Look *>();
  if (!look || !m_model || m_following)
    return;
  const QModelIndex row = m_model->indexOfLook(look);
  if (row.isValid() && row != m_model->currentLook())
    m_model->setCurrentLook(row);
}

void LooksWidget::lookCheckBoxToggled(bool checked) {
  if (!m_model || m_following)
    return;
  // Ticking keeps a look that is already current, perhaps chosen elsewhere, and falls back to the
  // one the combos show; unticking clears the current look.
  if (checked)
    m_model->setCurrentLook(m_model->currentLook().isValid() ? QModelIndex(m_model->currentLook())
                                                             : comboLookIndex());
  else
    m_model->setCurrentLook(QModelIndex());
}

// Switches the current look with the group but keeps the user's tick. Switching off clears the
// look in the model, and the answer in modelCurrentLookChanged unticks the box; the tick is then
// put back with signals blocked. On switching on again the remembered tick makes the look shown in
// the combos current once more.
void LooksWidget::groupSwitchToggled(bool on) {
  // Has to be read before lookCheckBoxToggled, which can lead to the box being unticked.
  const bool ticked = m_ui->lookCheckBox->isChecked();
  groupRadioButtonToggled(on);
  lookCheckBoxToggled(ticked && on);
  const QSignalBlocker blocker(m_ui->lookCheckBox);
  m_ui->lookCheckBox->setChecked(ticked);
  // With the box's signals blocked its own wiring does not run: every control it enables follows here.
  for (QWidget *control :
       {static_cast<QWidget *>(m_ui->lookComboBox), static_cast<QWidget *>(m_ui->groupLookComboBox),
        static_cast<QWidget *>(m_ui->lookStrengthSliderOut), static_cast<QWidget *>(m_ui->strengthSpinBoxOut),
        static_cast<QWidget *>(m_ui->strengthLabelOut)})
    control->setEnabled(ticked);
  emit changed(false);
}

void LooksWidget::modelCurrentLookChanged() {
  if (!m_model)
    return;
  const QModelIndex current = m_model->currentLook();
  if (!current.isValid()) {
    m_ui->lookCheckBox->setChecked(false);
    emit changed(false);
    return;
  }
  {
    // The controls follow the model here; their own handlers must not choose a look meanwhile.
    const QSignalBlocker blocker(this);
    // The earlier value is restored instead of false, so a nested call does not end the following
    // of an outer one.
    const bool wasFollowing = m_following;
    m_following = true;
    m_ui->looksRadioButton->setChecked(true);
    // The group has to come before the look, because a change of group refills the look combo. For
    // look 3 of group 1, setting the look first would pick row 3 of the old group, and the refill
    // would then lose it.
    m_ui->groupLookComboBox->setCurrentIndex(current.parent().row());
    m_ui->lookComboBox->setCurrentIndex(current.row());
    m_ui->lookCheckBox->setChecked(true);
    m_following = wasFollowing;
  }
  emit changed(false);
}

// Rows without a parent are groups; those with one are looks and do not belong in the group combo.
void LooksWidget::rowsInserted(const QModelIndex &parent, int row) {
  if (!parent.isValid() && m_model)
    groupInserted(m_model->index(row, 0));
}

void LooksWidget::groupInserted(const QModelIndex &index) {
  if (LookGroup *group = LooksModel::groupAt(index)) {
    const QSignalBlocker blocker(m_ui->groupLookComboBox);
    // Read before the insert, as the combo may shift its index by itself. With entry 2 current and
    // a group inserted at row 1, the result is 3 either way.
    const int current = m_ui->groupLookComboBox->currentIndex();
    addGroupItem(group, index.row());
    // The chosen group stays chosen when a group is put before it.
    if (current >= index.row())
      m_ui->groupLookComboBox->setCurrentIndex(current + 1);
  }
}

// Runs before the model drops the row, so parent and row still describe the old layout. A row
// without a parent is a group and leaves both the combo and m_groups; otherwise it is a look,
// which matters here if its group is the one on show.
void LooksWidget::removeGroup(const QModelIndex &parent, int row) {
  if (!m_model)
    return;
  if (!parent.isValid()) {
    auto *items = qobject_cast<QStandardItemModel *>(m_ui->groupLookComboBox->model());
    const QSignalBlocker blocker(m_ui->groupLookComboBox);
    const int current = m_ui->groupLookComboBox->currentIndex();
    if (items)
      items->removeRow(row);
    if (row >= 0 && row < m_groups.size())
      m_groups.removeAt(row);
    // Groups behind the removed one move up: with entry 3 current and row 1 removed, the same
    // group is now entry 2.
    if (current > row)
      m_ui->groupLookComboBox->setCurrentIndex(current - 1);
    return;
  }
  if (m_ui->groupLookComboBox->currentIndex() == parent.row() && !parent.parent().isValid()) {
    if (auto *items = qobject_cast<QStandardItemModel *>(m_ui->lookComboBox->model())) {
      // Removing an entry can move the combo's index, which lookChosen would otherwise take for a
      // choice by the user.
      const QSignalBlocker blocker(m_ui->lookComboBox);
      items->removeRow(row);
    }
  }
}

// Sets both controls inside one update and emits changed after that scope has closed, so a
// listener that reads the strength finds slider and spin box agreeing. The moving flag is passed
// through as given.
void LooksWidget::setStrength(int value, bool moving) {
  {
    // A step still waiting on the panel reaches the photo before the strength chosen elsewhere.
    const ControlsUpdate update(sliderCommits());
    m_ui->lookStrengthSliderOut->setValue(value);
    m_ui->strengthSpinBoxOut->setValue(value);
  }
  emit changed(moving);
}

void LooksWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("looksgroup")));
}

void LooksWidget::groupRadioButtonToggled(bool b) {
  m_ui->helpButton->setIcon(QIcon(b ? QStringLiteral(":/icons/presetviews/question-on.svg")
                                    : QStringLiteral(":/icons/panels/question-off.svg")));
}

void LooksWidget::fillParams(QVTLParams *params) {
  if (!params || params->count() == 0)
    return;
  VTLParams &layer = params->block(0);
  // The bindings write first; the output look's flag and key are then set by hand on the same
  // block.
  m_bindings.fill(layer);
  // The look itself is the model's current look, not a field of a control.
  layer.boutLUT = m_model && m_model->currentLook().isValid() && m_ui->lookCheckBox->isChecked();
  // Cleared first so that an empty look combo leaves no key from an earlier look. The key is
  // written even when boutLUT is false, so a look that is switched off is still remembered.
  clearGuid(layer.outLUT);
  if (!m_ui->lookComboBox->currentData(Qt::UserRole).isNull()) {
    if (Look *look = m_ui->lookComboBox->currentData(Qt::UserRole + 1).value<Look *>())
      layer.outLUT = LooksModel::lookKey(look->id());
  }
}

// Shows the values of block 0 without emitting changed. The bound controls load first; the look
// follows only if the layer's looks group is on. A null or empty set leaves the controls alone.
void LooksWidget::loadParams(const QVTLParams *params) {
  // Before the signals are blocked: a waiting step is committed first.
  const ControlsUpdate update(sliderCommits());
  if (update.superseded())
    return;
  const QSignalBlocker blocker(this);
  if (!m_model || !params || params->count() == 0)
    return;
  const VTLParams &layer = params->block(0);
  QModelIndex current = m_model->currentLook();
  m_bindings.load(layer);
  if (!layer.bGroupLooks)
    return;
  // A set without an output look leaves no look ticked, so the next change does not switch one on.
  if (!layer.boutLUT || layer.outLUT.isNone()) {
    if (m_model->currentLook().isValid())
      m_model->setCurrentLook(QModelIndex());
    m_ui->lookCheckBox->setChecked(false);
    return;
  }
  // One id can match several rows. A current look among the matches is kept, so the combos do not
  // jump to another row for the same look; without a current look the first match is taken, and in
  // place of a different look the last. With no match the model is left as it is.
  const QList<QModelIndex> rows = m_model->lookIndexesById(QString::fromStdString(guidToHex(layer.outLUT)));
  if (!current.isValid()) {
    if (!rows.isEmpty())
      m_model->setCurrentLook(rows.first());
  } else if (!rows.contains(current) && !rows.isEmpty()) {
    m_model->setCurrentLook(rows.last());
  }
  current = m_model->currentLook();
  // With the group combo's signals blocked, groupSelectionChanged does not run, so the look list
  // is refilled by hand below.
  const QSignalBlocker groupBlocker(m_ui->groupLookComboBox);
  if (current.isValid() && m_ui->groupLookComboBox->currentIndex() != current.parent().row()) {
    m_ui->groupLookComboBox->setCurrentIndex(current.parent().row());
    // value() returns null for a row outside m_groups, which gives an empty look list instead of
    // an invalid access.
    fillLookComboBox(m_groups.value(current.parent().row()));
  }
  const QSignalBlocker lookBlocker(m_ui->lookComboBox);
  // The value -1 leaves no entry chosen, so a later fillParams writes a cleared key.
  m_ui->lookComboBox->setCurrentIndex(current.isValid() ? current.row() : -1);
}
