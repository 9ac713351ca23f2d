/*
 * Shows the presets of one group as a row of checkable buttons and asks for a preset to be
 * activated when a button or number key is pressed. Clicks and keys only emit
 * requestActivatePreset(); the checked button moves when setCurrentPreset() is called. Manager
 * signals keep m_groups, the combo box and the buttons up to date. Two index pairings hold it
 * together: combo box rows follow m_groups, and m_buttons follows the presets of m_currentGroup. A
 * rebuild leaves the new buttons unchecked, so the check mark has to be set again afterwards.
 */
#include "browsers/presets/presetcarousel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>

#include "browsers/presets/presetnames.h"
#include "browsers/presets/presetviewresources.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "ui_presetcarousel.h"

namespace {

const char *const favoritesSelectedKey = "FavoritesGroupSelected";

} // namespace

PresetCarousel::PresetCarousel(QWidget *parent) : QWidget(parent), m_ui(new Ui::PresetCarousel) {
  initPresetViewResources();
  m_ui->setupUi(this);
  // A pick in the combo box passes force = true, which is what lets the user leave Favorites.
  // Index -1 means no group.
  connect(m_ui->groupComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { setCurrentPresetGroup(index >= 0 ? m_groups.value(index) : nullptr, true); });
  QScrollBar *bar = m_ui->scrollArea->horizontalScrollBar();
  connect(m_ui->nextButton, &QPushButton::clicked, this,
          [bar]() { bar->setValue(bar->value() + buttonWidth); });
  connect(m_ui->previousButton, &QPushButton::clicked, this,
          [bar]() { bar->setValue(bar->value() - buttonWidth); });
  connect(bar, &QScrollBar::valueChanged, this, &PresetCarousel::updateScrollArrows);
  connect(bar, &QScrollBar::rangeChanged, this, &PresetCarousel::updateScrollArrows);

  // Key 1 stands for position 0 and key 0, the last in the array, for position 9.
  const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                          Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
  for (int i = 0; i < 10; ++i) {
    auto *action = new QAction(this);
    action->setShortcut(QKeySequence(keys[i]));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, i]() { activatePresetAt(i); });
    addAction(action);
  }
  updateScrollArrows();
}

PresetCarousel::~PresetCarousel() = default;

bool PresetCarousel::isFavorites(const PresetGroup *group) const {
  return group && group->name(QString()) == favoritesGroupName();
}

void PresetCarousel::activatePresetAt(int position) {
  // No group shown: nothing to act on.
  if (!m_currentGroup || !m_groups.contains(m_currentGroup))
    return;
  const QList<QSharedPointer<Preset>> presets = m_currentGroup->presets();
  // Fewer presets than keys is normal: key 7 asks for position 6, which a group of five presets
  // does not have.
  if (position >= presets.size())
    return;
  const QSharedPointer<Preset> preset = presets.at(position);
  // Unlike a click on a button, a key does nothing for the preset that is already current.
  if (preset != m_currentPreset)
    emit requestActivatePreset(preset);
}

// Builds the button for one preset. The click handler holds a shared pointer, so the preset lives
// at least as long as its button.
QToolButton *PresetCarousel::makeButton(const QSharedPointer<Preset> &preset) {
  auto *button = new QToolButton(m_ui->presetButtonsWidget);
  button->setProperty("presetButton", true);
  button->setCheckable(true);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setIconSize(QSize(26, 26));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setFixedSize(buttonWidth, buttonHeight);
  const QString name = preset->name();
  const QString description = preset->description();
  // The style sheet's font, not the application's larger one, decides how much of the name fits.
  button->ensurePolished();
  const QFontMetrics metrics(button->font());
  // "&" would be taken for a shortcut mark.
  button->setText(
      metrics.elidedText(name, Qt::ElideRight, labelWidth).replace(QLatin1Char('&'), QStringLiteral("&&")));
  button->setIcon(preset->icon());
  QString toolTip;
  if (!description.isEmpty()) {
    // The name heads the tool tip only when the label had to be shortened, that is when it is
    // wider than labelWidth (95). Without a description the tool tip is the name alone.
    if (metrics.horizontalAdvance(name) > labelWidth)
      toolTip = QStringLiteral("<p><b>%1</b></p>").arg(name);
    toolTip += QStringLiteral("<p>%1</p>").arg(description);
  } else {
    toolTip = QStringLiteral("<p>%1</p>").arg(name);
  }
  button->setToolTip(toolTip);
  connect(button, &QToolButton::clicked, this, [this, preset]() { emit requestActivatePreset(preset); });
  return button;
}

// Replaces the whole row of buttons with one for each preset of the current group, in group order.
// The other methods rely on that order when they use a preset's position as an index into
// m_buttons.
void PresetCarousel::buildCarousel() {
  // A widget that still has a layout does not take another one, so the old one goes first.
  delete m_ui->presetButtonsWidget->layout();
  qDeleteAll(m_buttons);
  m_buttons.clear();
  auto *layout = new QHBoxLayout;
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  if (!m_currentGroup) {
    m_ui->presetButtonsWidget->setLayout(layout);
    updateScrollArrows();
    return;
  }
  const QList<QSharedPointer<Preset>> presets = m_currentGroup->presets();
  for (const QSharedPointer<Preset> &preset : presets) {
    QToolButton *button = makeButton(preset);
    m_buttons << button;
    layout->addWidget(button);
  }
  // The buttons have a fixed width and no gaps, so seven presets need exactly 700 pixels.
  m_ui->presetButtonsWidget->setFixedWidth(presets.size() * buttonWidth);
  QScrollBar *bar = m_ui->scrollArea->horizontalScrollBar();
  bar->setMinimum(0);
  bar->setMaximum(presets.size() * buttonWidth);
  m_ui->presetButtonsWidget->setLayout(layout);
  updateScrollArrows();
}

// Each arrow shows only while there is something to scroll to on its side. When all the buttons
// fit, minimum, maximum and value are equal and both arrows are hidden.
void PresetCarousel::updateScrollArrows() {
  const QScrollBar *bar = m_ui->scrollArea->horizontalScrollBar();
  m_ui->previousButton->setVisible(bar->value() != bar->minimum());
  m_ui->nextButton->setVisible(bar->value() != bar->maximum());
}

void PresetCarousel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  updateScrollArrows();
}

void PresetCarousel::refillGroupCombo() {
  QComboBox *combo = m_ui->groupComboBox;
  // clear() and the first addItem() change the current index; unblocked, that would reach the
  // combo box handler and switch the group. The former blocking state is put back at the end, so
  // calls may nest.
  const bool blocked = combo->blockSignals(true);
  combo->clear();
  for (const PresetGroup *group : qAsConst(m_groups)) {
    combo->addItem(group->name(QString()));
    combo->setItemData(combo->count() - 1, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  // With no current group, or one no longer listed, indexOf() gives -1 and the box shows no
  // selection.
  combo->setCurrentIndex(m_groups.indexOf(m_currentGroup));
  combo->blockSignals(blocked);
}

// Has to run before m_currentPreset or the buttons change, since it finds the button through both.
// A current preset outside the shown group has position -1 and is skipped.
void PresetCarousel::uncheckCurrentPresetButton() {
  if (!m_currentGroup)
    return;
  const int position = m_currentGroup->indexOf(m_currentPreset);
  if (m_currentPreset && position >= 0 && position < m_buttons.size())
    m_buttons.at(position)->setChecked(false);
}

// Switches the strip to another group, or empties it for null. Without force, Favorites holds its
// place, so activating a preset of another group does not pull the strip away from it. A group
// that is unknown or already shown is ignored.
void PresetCarousel::setCurrentPresetGroup(PresetGroup *group, bool force) {
  if (!group) {
    m_currentGroup = nullptr;
    const bool blocked = m_ui->groupComboBox->blockSignals(true);
    m_ui->groupComboBox->setCurrentIndex(-1);
    m_ui->groupComboBox->blockSignals(blocked);
    buildCarousel();
    setCurrentPreset(QSharedPointer<Preset>());
    return;
  }
  if (!force && isFavorites(m_currentGroup))
    return;
  if (!m_groups.contains(group) || group == m_currentGroup)
    return;
  // The choice is remembered only when one group replaces another. The first group shown leaves
  // the stored value alone, so insertGroup() can still read it and bring Favorites back.
  if (m_currentGroup)
    QSettings().setValue(QLatin1String(favoritesSelectedKey), isFavorites(group));
  // Set before the combo box: its signal calls this method again with force, and that inner call
  // ends at once because the group is already current.
  m_currentGroup = group;
  m_ui->groupComboBox->setCurrentIndex(m_groups.indexOf(group));
  buildCarousel();
}

// Makes a preset current and moves the check mark to it, switching to its group if needed. Null
// only clears the mark. A preset whose group is not in m_groups is remembered without a checked
// button.
void PresetCarousel::setCurrentPreset(QSharedPointer<Preset> preset) {
  // Favorites stays shown for a preset of another group: the old mark is removed, the preset is
  // remembered and no button is checked.
  if (isFavorites(m_currentGroup) && preset && preset->group() && !isFavorites(preset->group())) {
    uncheckCurrentPresetButton();
    m_currentPreset = preset;
    return;
  }
  if (m_currentPreset && m_currentGroup && m_currentPreset->group() == m_currentGroup)
    uncheckCurrentPresetButton();
  if (preset && preset->group() && m_groups.contains(preset->group())) {
    setCurrentPresetGroup(preset->group());
    if (m_currentGroup) {
      const int position = m_currentGroup->indexOfEqual(preset);
      if (position >= 0 && position < m_buttons.size())
        m_buttons.at(position)->setChecked(true);
    }
  }
  m_currentPreset = preset;
}

// Takes over a new list of groups and tries to keep what was shown. The current preset is looked
// up again by name, and its group is shown if found. Failing that, a lost group is replaced by the
// one with the same name, then by the first group, then by an empty strip.
void PresetCarousel::setPresetGroups(QList<PresetGroup *> groups) {
  m_groups = groups;
  // A shown group that is not in the new list is gone (a reload); its name is still readable here.
  const bool lost = m_currentGroup && !m_groups.contains(m_currentGroup);
  const QString lostName = lost ? m_currentGroup->name(QString()) : QString();
  if (lost)
    m_currentGroup = nullptr;
  refillGroupCombo();
  if (m_currentPreset && m_manager) {
    if (const QSharedPointer<Preset> found = m_manager->findPreset(m_currentPreset->name())) {
      setCurrentPreset(found);
      if (m_currentGroup)
        return;
    }
  }
  if (lost) {
    PresetGroup *next = m_manager ? m_manager->groupByName(lostName) : nullptr;
    if (next && !m_groups.contains(next))
      next = nullptr;
    if (!next && !m_groups.isEmpty())
      next = m_groups.first();
    setCurrentPresetGroup(next);
  }
}

void PresetCarousel::appendGroup(PresetGroup *group) {
  insertGroup(group, m_groups.size());
}

void PresetCarousel::insertGroup(PresetGroup *group, int position) {
  if (!group || m_groups.contains(group))
    return;
  // A position outside the list is moved to its nearest end: 9 in a list of three groups becomes
  // 3.
  position = qBound(0, position, int(m_groups.size()));
  m_groups.insert(position, group);
  // The shown group keeps its entry selected wherever the new one lands.
  refillGroupCombo();
  // The stored choice takes effect as soon as the Favorites group is in the list, whichever group
  // was just inserted.
  if (QSettings().value(QLatin1String(favoritesSelectedKey), false).toBool()) {
    for (PresetGroup *candidate : qAsConst(m_groups)) {
      if (isFavorites(candidate)) {
        setCurrentPresetGroup(candidate);
        break;
      }
    }
  }
}

void PresetCarousel::presetGroupAboutToBeRemoved(PresetGroup *group) {
  if (!m_groups.contains(group))
    return;
  // The group leaves the list before the combo box is refilled, so the handler cannot pick it
  // again.
  m_groups.removeAll(group);
  refillGroupCombo();
  if (group != m_currentGroup)
    return;
  if (!m_groups.isEmpty()) {
    const bool wasFavorites = isFavorites(group);
    // The removed group must not stay current while the next one is chosen.
    m_currentGroup = nullptr;
    setCurrentPresetGroup(m_groups.first(), wasFavorites);
    // The rebuilt buttons are unchecked; if the current preset is also in the group now shown, its
    // button is checked again.
    if (m_currentPreset && m_currentGroup && m_currentGroup->indexOf(m_currentPreset) >= 0)
      setCurrentPreset(m_currentPreset);
    return;
  }
  m_currentGroup = nullptr;
  const bool blocked = m_ui->groupComboBox->blockSignals(true);
  m_ui->groupComboBox->setCurrentIndex(-1);
  m_ui->groupComboBox->blockSignals(blocked);
  buildCarousel();
  setCurrentPreset(QSharedPointer<Preset>());
}

// A new preset shifts the positions after it, so the row is rebuilt rather than extended. In
// Favorites the check mark is then set again.
void PresetCarousel::presetAdded(QSharedPointer<Preset> preset) {
  if (!preset || !m_currentGroup || preset->group() != m_currentGroup)
    return;
  buildCarousel();
  if (isFavorites(m_currentGroup))
    setCurrentPreset(m_currentPreset);
}

void PresetCarousel::presetChanged(QSharedPointer<Preset> preset) {
  if (!preset || !m_currentGroup || preset->group() != m_currentGroup)
    return;
  // Only the icon is replaced, in place, which keeps the check mark and the scroll position.
  const int position = m_currentGroup->indexOf(preset);
  if (position >= 0 && position < m_buttons.size())
    m_buttons.at(position)->setIcon(preset->icon());
}

void PresetCarousel::presetRemoved(QSharedPointer<Preset> preset) {
  // This test needs the removed preset to still report the group it was in.
  if (!preset || !m_currentGroup || preset->group() != m_currentGroup)
    return;
  buildCarousel();
  if (preset == m_currentPreset)
    setCurrentPreset(QSharedPointer<Preset>());
  else if (isFavorites(m_currentGroup))
    setCurrentPreset(m_currentPreset);
}

void PresetCarousel::setPresetManager(PresetManager *manager) {
  // Without this, signals of the former manager would go on changing the strip.
  if (m_manager)
    disconnect(m_manager, nullptr, this, nullptr);
  m_manager = manager;
  if (!manager)
    return;
  connect(manager, &PresetManager::presetGroupsChanged, this, &PresetCarousel::setPresetGroups);
  connect(manager, &PresetManager::presetAdded, this, &PresetCarousel::presetAdded);
  connect(manager, &PresetManager::presetChanged, this, &PresetCarousel::presetChanged);
  connect(manager, &PresetManager::presetGroupAboutToBeRemoved, this,
          &PresetCarousel::presetGroupAboutToBeRemoved);
  connect(manager, &PresetManager::presetRemoved, this, &PresetCarousel::presetRemoved);
  connect(manager, &PresetManager::presetGroupAdded, this, &PresetCarousel::insertGroup);
  setPresetGroups(manager->groups());
}
