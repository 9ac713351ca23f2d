/*
 * Runs the presets panel: one model feeds both the list and the thumbnails, and the manager's
 * signals keep that model up to date. What the user does leaves as a signal or goes to the
 * manager, and comes back as a change of the groups. Choosing a row in either view asks for its
 * preset to be activated, while setCurrentPreset moves both views with m_showingCurrent set, so
 * that showing a preset does not activate it again. The settings keep the chosen view and whether
 * the panel is open.
 */
#include "browsers/presets/presetwidget.h"

#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QUrl>

#include "browsers/presets/presetcatalogitem.h"
#include "browsers/presets/presetdelegate.h"
#include "browsers/presets/presetdialogs.h"
#include "browsers/presets/presetmodel.h"
#include "browsers/presets/presetnames.h"
#include "browsers/presets/presetsfavoritesmanager.h"
#include "browsers/presets/presetviewresources.h"
#include "document/qvtlplatform.h"
#include "environment/environment.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "ui_presetwidget.h"

namespace {

// Changing either key makes the choices users have stored fall back to the defaults.
const char *const showPanelKey = "ShowPresetsPanel";
const char *const panelViewKey = "PresetPanelView";

// Only the path of the configured address is replaced; its scheme and host stay, so the pages
// follow the environment.
QString webPage(const QString &path) {
  QUrl site(Environment::learnMoreUrl());
  site.setPath(path);
  return site.toString();
}

} // namespace

PresetWidget::PresetWidget(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::PresetWidget), m_model(new PresetModel(this)),
      m_favoritesManager(new PresetsFavoritesManager(this)) {
  // Has to come before the style sheet is opened below: a ":/" path can be read only once its
  // resource is registered.
  initPresetViewResources();
  m_favoritesManager->setModel(m_model);
  m_ui->setupUi(this);

  QTreeView *list = m_ui->presetTextView;
  m_delegate = new PresetDelegate(list);
  list->setItemDelegate(m_delegate);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setModel(m_model);
  list->setIconSize(QSize(0, 0));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectItems);
  list->setDragEnabled(true);
  list->setAcceptDrops(true);
  list->viewport()->setAcceptDrops(true);
  list->setDropIndicatorShown(true);
  list->setDragDropMode(QAbstractItemView::InternalMove);
  list->setMouseTracking(true);

  // The click runs the slot that setupUi connected by name, which shows one view, hides the other
  // and stores the choice again. 0, also the default, means the thumbnails, and every other value
  // the list.
  if (QSettings().value(QLatin1String(panelViewKey), 0).toInt() == 0)
    m_ui->thumbnailViewButton->click();
  else
    m_ui->listViewButton->click();

  QFile sheet(QStringLiteral(":/Style/thumbnail-view-styles.css"));
  setStyleSheet(sheet.open(QIODevice::ReadOnly) ? QString::fromUtf8(sheet.readAll()) : QString());

  m_ui->thumbnailCategoryView->setModel(m_model);

  connect(m_ui->thumbnailCategoryView, &PresetThumbnailCategoryView::presetSelected, this,
          [this](QSharedPointer<Preset> preset) {
            // The thumbnail view announces moves made by setCurrentPreset as well; the flag stops
            // those here.
            if (!m_showingCurrent)
              emit requestActivatePreset(preset);
          });
  connect(m_ui->thumbnailCategoryView, &PresetThumbnailCategoryView::presetFavorited, this,
          &PresetWidget::addPresetToFavorites);
  // setModel gave the list its selection model, so this has to follow it; after another setModel
  // the connection would have to be made anew.
  connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) { onListCurrentChanged(current); });
  // The same signal also reaches on_showButton_toggled, connected by name in setupUi. That slot
  // sets the size policy; this one sets the visibility and the arrow and stores the state.
  connect(m_ui->showButton, &QToolButton::toggled, this, &PresetWidget::onShowToggled);
  connect(m_ui->groupNameEdit, &QLineEdit::textChanged, this, &PresetWidget::updateAddGroupButton);
  // The ways to confirm a name all end in acceptGroupName. It clears the edit on success, so a
  // second signal for the same entry reads an empty text and adds no second group.
  connect(m_ui->groupNameEdit, &QLineEdit::returnPressed, this,
          [this]() { acceptGroupName(m_ui->groupNameEdit->text()); });
  connect(m_ui->groupNameEdit, &AcceptableLineEdit::accepted, this,
          [this]() { acceptGroupName(m_ui->groupNameEdit->text()); });
  connect(m_ui->okAddGroupButton, &QPushButton::clicked, this,
          [this]() { acceptGroupName(m_ui->groupNameEdit->text()); });
  connect(m_delegate, &PresetDelegate::requestDeleteGroup, this, &PresetWidget::requestDeleteGroup);
  connect(m_delegate, &PresetDelegate::requestDeletePreset, this, &PresetWidget::requestDeletePreset);

  m_ui->addGroupGroup->hide();
  m_ui->showButton->setChecked(QSettings().value(QLatin1String(showPanelKey), true).toBool());
  // The form starts checked, so a stored true brings no toggle; the state is applied either way.
  m_ui->groupBox1->setVisible(m_ui->showButton->isChecked());

  createPresetMenu();
  connect(m_ui->helpButton, &QPushButton::clicked, this, &PresetWidget::helpButtonClicked);
}

// Defined here because the unique_ptr needs the complete Ui::PresetWidget to delete it, and the
// header only declares that class.
PresetWidget::~PresetWidget() = default;

QString PresetWidget::storePageUrl() {
  return webPage(QStringLiteral("/assets/redirect/V3-buy-presets.html"));
}

QString PresetWidget::helpPageUrl() {
  return webPage(QStringLiteral("/assets/redirect/v3-help-presetgroup.html"));
}

void PresetWidget::createPresetMenu() {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("presetMenu"));
  connect(menu->addAction(tr("+ Add or edit a preset")), &QAction::triggered, this,
          &PresetWidget::addEditPreset);
  connect(menu->addAction(tr("+ Add a group")), &QAction::triggered, this, &PresetWidget::addPresetGroup);
  connect(menu->addAction(QStringLiteral("   ") + tr("Export Presets")), &QAction::triggered, this,
          &PresetWidget::exportPreset);
  connect(menu->addAction(QStringLiteral("   ") + tr("Import Presets")), &QAction::triggered, this,
          &PresetWidget::importPreset);
  connect(menu->addAction(tr("Buy More…")), &QAction::triggered, this, &PresetWidget::buyPreset);
  m_ui->presetMenuButton->setMenu(menu);
}

void PresetWidget::onShowToggled(bool checked) {
  m_ui->groupBox1->setVisible(checked);
  m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
  QSettings().setValue(QLatin1String(showPanelKey), checked);
}

// An open panel may take the spare height of its layout; a folded one stays at the height of its
// size hint.
void PresetWidget::on_showButton_toggled(bool checked) {
  QSizePolicy policy = sizePolicy();
  policy.setVerticalPolicy(checked ? QSizePolicy::Expanding : QSizePolicy::Fixed);
  setSizePolicy(policy);
}

// The button's signal comes only when its state changes, so this applies the policy for the state
// it already has.
void PresetWidget::updateSizePolicy() {
  on_showButton_toggled(m_ui->showButton->isChecked());
}

void PresetWidget::on_thumbnailViewButton_clicked() {
  m_ui->presetTextView->hide();
  m_ui->thumbnailCategoryView->show();
  QSettings().setValue(QLatin1String(panelViewKey), 0);
}

void PresetWidget::on_listViewButton_clicked() {
  m_ui->thumbnailCategoryView->hide();
  m_ui->presetTextView->show();
  QSettings().setValue(QLatin1String(panelViewKey), 1);
}

// Shows a preset in both views without activating it. A preset that has no row is still remembered
// as the current one, but both selections are cleared; with no groups at all even the current
// preset is forgotten.
void PresetWidget::setCurrentPreset(QSharedPointer<Preset> preset) {
  if (m_model->groups().isEmpty()) {
    m_currentPreset.reset();
    return;
  }
  m_currentPreset = preset;
  const QModelIndex index = m_model->indexOfPreset(preset);
  // The selection models emit during the calls below, so the flag needs to be set only around the
  // loop.
  m_showingCurrent = true;
  for (QItemSelectionModel *selection :
       {m_ui->presetTextView->selectionModel(), m_ui->thumbnailCategoryView->selectionModel()}) {
    if (!selection)
      continue;
    if (index.isValid()) {
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    } else {
      selection->clearSelection();
      selection->clearCurrentIndex();
    }
  }
  m_showingCurrent = false;
}

void PresetWidget::onListCurrentChanged(const QModelIndex &current) {
  if (m_showingCurrent)
    return;
  // An invalid index yields a null pointer, and dynamic_cast keeps it null, so a cleared selection
  // ends at the check below.
  const auto *item = dynamic_cast<const PresetItem *>(
      static_cast<PresetCatalogItem *>(current.data(PresetModel::ItemRole).value<void *>()));
  // The presets themselves are compared, not the pointers, so a row whose preset equals the
  // current one asks for nothing. Until a current preset has been set, the list activates nothing.
  if (!item || !item->preset() || !m_currentPreset || *item->preset() == *m_currentPreset)
    return;
  emit requestActivatePreset(item->preset());
}

void PresetWidget::setPresetManager(PresetManager *manager) {
  // Otherwise the former manager would go on changing the rows of this panel.
  if (m_manager)
    disconnect(m_manager, nullptr, this, nullptr);
  m_manager = manager;
  if (!manager)
    return;
  connect(manager, &PresetManager::presetGroupsChanged, this, &PresetWidget::setPresetGroups);
  connect(manager, &PresetManager::presetGroupAdded, this, &PresetWidget::insertPresetGroup);
  connect(manager, &PresetManager::presetGroupAboutToBeRemoved, this,
          &PresetWidget::presetGroupAboutToBeRemoved);
  connect(manager, &PresetManager::presetAboutToBeRemoved, this, &PresetWidget::presetAboutToBeRemoved);
  // Drops every receiver of the signal, also those connected from outside, so that one handler is
  // left. With two, the same new group would be appended twice, and the refused second attempt
  // would delete a group the manager holds.
  disconnect(this, &PresetWidget::requestAppendPresetGroup, nullptr, nullptr);
  connect(this, &PresetWidget::requestAppendPresetGroup, this, &PresetWidget::appendGroupToManager);
  // The signals bring later changes only; the groups the manager already has are loaded here.
  setPresetGroups(manager->groups());
}

void PresetWidget::appendGroupToManager(PresetGroup *group) {
  // The manager refuses a group whose file another group uses; the group then stays ours to delete.
  if (m_manager && !m_manager->appendGroup(group))
    delete group;
}

void PresetWidget::setPresetGroups(QList<PresetGroup *> groups) {
  // Taken while the old rows still stand: the favourites are rebuilt in the new groups below.
  const QList<FavoriteIdentity> favorites = favoriteIdentities();
  m_model->setGroups(groups);
  // The pairs name rows of the old groups, so they go before new ones are made.
  m_favoritesManager->clearFavorites();
  if (!favorites.isEmpty() && m_manager)
    restoreFavoriteIdentities(favorites, false);
  // Looked up again by name, because the new groups may hold other objects for the same presets.
  if (m_currentPreset)
    setCurrentPreset(m_manager ? m_manager->findPreset(m_currentPreset->name()) : QSharedPointer<Preset>());
}

void PresetWidget::appendPresetGroup(PresetGroup *group) {
  m_model->appendGroup(group);
}

void PresetWidget::insertPresetGroup(PresetGroup *group, int position) {
  m_model->insertGroup(group, position);
}

void PresetWidget::presetGroupAboutToBeRemoved(PresetGroup *group) {
  // Taking out the last favourite can make the manager remove the Favorites group too, which
  // brings this slot in again for that group. The check then skips the search for copies and only
  // the rows go.
  if (!isFavoritesGroup(group) && m_manager) {
    // The favourites of a deleted group's presets would still apply them: they go with it.
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      if (m_favoritesManager->copyOf(preset))
        removeFromFavorites(preset);
    }
  }
  // Comes last, because copyOf and removeFromFavorites find a preset by its row in the model.
  m_model->removeGroup(group);
}

void PresetWidget::presetAboutToBeRemoved(QSharedPointer<Preset> preset) {
  // A deleted preset's favourite copy would still apply it: it goes with it.
  if (preset && !isFavoritesGroup(preset->group()) && m_favoritesManager->copyOf(preset))
    removeFromFavorites(preset);
  else if (preset && isFavoritesGroup(preset->group()))
    m_favoritesManager->favoriteIndex(m_model->indexOfPreset(preset));
  m_model->removePreset(preset);
}

void PresetWidget::addPresetGroup() {
  m_ui->addGroupGroup->show();
  m_ui->groupNameEdit->setFocus(Qt::OtherFocusReason);
}

void PresetWidget::updateAddGroupButton(const QString &text) {
  // Simplified just as in acceptGroupName, so the button is enabled for the name that would be
  // stored: "  My   group " is tested as "My group".
  m_ui->okAddGroupButton->setEnabled(isFreeGroupName(m_manager, text.simplified()));
}

void PresetWidget::acceptGroupName(const QString &name) {
  const QString simplified = name.simplified();
  // Refused on every path: an empty name, the favourites group's name, a name or file name in use.
  if (simplified.isEmpty() || !isFreeGroupName(m_manager, simplified))
    return;
  m_ui->groupNameEdit->clear();
  // The new group belongs to whoever handles the signal; appendGroupToManager deletes it when the
  // manager refuses it.
  emit requestAppendPresetGroup(new PresetGroup(simplified));
  m_ui->addGroupGroup->hide();
}

// Reads the selection of the list even while the thumbnails are shown, and gives null when nothing
// is selected there.
PresetGroup *PresetWidget::selectedGroup() const {
  const QModelIndexList selected = m_ui->presetTextView->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? nullptr : m_model->groupAt(selected.first());
}

void PresetWidget::addEditPreset() {
  emit requestCreateNewPreset(selectedGroup(), QString());
  emit appEventGenerated("presets", "created");
}

void PresetWidget::buyPreset() {
  PresetDialogs::openUrl(QUrl(storePageUrl()));
  emit appEventGenerated("presets", "buy");
}

void PresetWidget::helpButtonClicked() {
  PresetDialogs::openUrl(QUrl(helpPageUrl()));
}

void PresetWidget::setThumbnailPhoto(const QString &path, QVTLPlatform *platform) {
  // Forgets the photo of an earlier call that still waits, also when the view is visible by now
  // and the new photo is used at once. Before the first wait the handle is empty and this does
  // nothing.
  disconnect(m_pendingPhoto);
  if (m_ui->thumbnailCategoryView->isVisible()) {
    m_model->setThumbnailImage(path, platform);
    return;
  }
  // Only the latest photo waits for the view to be shown.
  const QPointer<QVTLPlatform> waiting(platform);
  // The platform may be deleted before the view is shown; the guarded pointer then passes null
  // instead of a dangling address.
  m_pendingPhoto =
      connect(m_ui->thumbnailCategoryView, &ThumbnailCategoryView::shown, this, [this, path, waiting]() {
        // The photo is set once, not each time the view is shown. Qt keeps the running lambda
        // until it returns, so path and waiting can still be used after the disconnect.
        disconnect(m_pendingPhoto);
        m_model->setThumbnailImage(path, waiting.data());
      });
}
