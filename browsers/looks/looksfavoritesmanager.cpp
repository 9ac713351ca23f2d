/*
 * Keeps favourite looks as copies in a group of their own within the looks model. m_favorites maps
 * the persistent index of each source look to that of its copy, and m_group holds the copies while
 * there are any. setLookFavorite is the way in: it makes the group, adds the copy and marks both
 * rows, or undoes this and drops an empty group. Saving writes the source looks, and loading finds
 * them again and passes them through setLookFavorite, so the copies are rebuilt and not stored.
 */
#include "browsers/looks/looksfavoritesmanager.h"

#include "browsers/looks/looksmodel.h"
#include "looks/look.h"
#include "looks/lookgroup.h"

#include <QRegularExpression>
#include <QSettings>

LooksFavoritesManager::LooksFavoritesManager(QObject *parent) : FavoritesManager(parent) {}

LooksFavoritesManager::~LooksFavoritesManager() = default;

LookGroup *LooksFavoritesManager::favoritesGroup() const {
  return m_group.data();
}

LookGroup *LooksFavoritesManager::ensureFavoritesGroup(LooksModel *model) {
  if (!model)
    return nullptr;
  if (!m_group) {
    m_group = new LookGroup(QStringLiteral("Favorites"), this);
    // The favourites are copies of their own.
    m_group->setOwnsLooks(true);
  }
  // Checked apart from the creation, since the group can exist already without being in this
  // model.
  if (!model->groupIndex(m_group).isValid())
    model->appendGroupItem(m_group, 0);
  return m_group;
}

void LooksFavoritesManager::removeFavoritesGroupIfEmpty(LooksModel *model) {
  if (!m_group || !m_group->looks().isEmpty())
    return;
  // The model lets go of the group before it is deleted. Clearing the pointer at once makes the
  // next favourite create a new group instead of using one that is waiting for deletion.
  if (model)
    model->removeGroup(m_group);
  m_group->deleteLater();
  m_group = nullptr;
}

// Needs the favourites group to be in the source's model already, so ensureFavoritesGroup comes
// first. A look that is itself a favourite copy is refused, and a source that already has a copy
// gets that one back, so repeated calls add nothing.
QModelIndex LooksFavoritesManager::addFavorite(const QModelIndex &source) {
  Look *look = LooksModel::lookAt(source);
  auto *model = qobject_cast<LooksModel *>(const_cast<QAbstractItemModel *>(source.model()));
  if (!look || !model || !m_group)
    return QModelIndex();
  const QModelIndex groupIdx = model->groupIndex(m_group);
  if (!groupIdx.isValid() || look->group() == m_group)
    return QModelIndex();
  // A persistent index follows its row when others are inserted or removed; a plain one would go
  // stale as a key.
  const QPersistentModelIndex key(source);
  const auto existing = m_favorites.constFind(key);
  if (existing != m_favorites.constEnd() && existing.value().isValid())
    return existing.value();
  // The group owns its looks, so the copy is handed over to it. It has an index only once it has
  // been added.
  auto *copy = new Look(*look);
  m_group->addLook(copy);
  const QModelIndex copyIdx = model->lookIndexInGroup(copy, groupIdx);
  m_favorites.insert(key, QPersistentModelIndex(copyIdx));
  return copyIdx;
}

void LooksFavoritesManager::removeFavorite(const QModelIndex &index) {
  Look *look = LooksModel::lookAt(index);
  if (look && look->group())
    look->group()->removeLook(index);
}

// Walks the keys, so it returns the source looks and not their copies; keys that no longer lead to
// a look are skipped.
QList<Look *> LooksFavoritesManager::favoriteLooks() const {
  QList<Look *> result;
  for (auto it = m_favorites.constBegin(); it != m_favorites.constEnd(); ++it)
    if (Look *look = LooksModel::lookAt(it.key()))
      result << look;
  return result;
}

void LooksFavoritesManager::setLookFavorite(LooksModel *model, Look *look, bool favorite) {
  if (!model || !look)
    return;
  const QModelIndex row = model->indexOfLook(look);
  if (!row.isValid())
    return;
  if (favorite) {
    if (!ensureFavoritesGroup(model))
      return;
    // Looked up again because adding the group can shift the rows and make the earlier index
    // stale. The same goes for the source's index after the copy is added.
    const QModelIndex source = model->indexOfLook(look);
    const QModelIndex copy = addFavorite(source);
    if (copy.isValid()) {
      model->setLookFavorite(copy, true);
      model->setLookFavorite(model->indexOfLook(look), true);
    }
  } else {
    const QModelIndex own = unfavorite(row);
    if (own.isValid())
      model->setLookFavorite(own, false);
    removeFavoritesGroupIfEmpty(model);
  }
}

void LooksFavoritesManager::saveFavorites(QSettings &settings) const {
  settings.beginGroup(QString::fromLatin1(settingsGroup()));
  // Removing the empty key inside a group clears the whole group, so looks that are no longer
  // favourites do not return at the next load.
  settings.remove(QString());
  for (const Look *look : favoriteLooks()) {
    if (look->id().isEmpty())
      continue;
    const QString groupName = look->group() ? look->group()->localizedName(QString()) : QString();
    // The id is the key that loading goes by; the names in the value serve only for keys that are
    // not such an id.
    settings.setValue(look->id(), QStringLiteral("%1-%2").arg(groupName, look->name()));
  }
  settings.endGroup();
}

void LooksFavoritesManager::loadFavorites(QSettings &settings, LooksModel *model) {
  if (!model)
    return;
  static const QRegularExpression idPattern(QStringLiteral("^[0-9a-f]{32}$"));
  settings.beginGroup(QString::fromLatin1(settingsGroup()));
  const QStringList keys = settings.childKeys();
  // The looks are gathered first and marked after the loop, because marking adds rows to the model
  // that the loop is searching.
  QList<Look *> wanted;
  for (const QString &key : keys) {
    Look *found = nullptr;
    if (idPattern.match(key).hasMatch()) {
      for (const QModelIndex &idx : model->lookIndexesById(key)) {
        Look *look = LooksModel::lookAt(idx);
        // The same id can also turn up in the favourites group; only a look outside it can be a
        // source.
        if (look && look->group() != m_group) {
          found = look;
          break;
        }
      }
    } else {
      // The older form: "group-look", where either name may itself hold "-".
      const QStringList parts = settings.value(key).toString().split(QLatin1Char('-'));
      // Tries each "-" as the border until a look is found: "Black-White-Soft" is read as "Black"
      // and "White-Soft", then as "Black-White" and "Soft".
      for (int split = 1; split < parts.size() && !found; ++split) {
        const QString groupName = parts.mid(0, split).join(QLatin1Char('-'));
        const QString lookName = parts.mid(split).join(QLatin1Char('-'));
        LookGroup *group = LooksModel::groupAt(model->groupIndexByName(groupName));
        if (!group || group == m_group)
          continue;
        for (Look *look : group->looks())
          if (look->name() == lookName)
            found = look;
      }
    }
    // Two keys can lead to the same look, for instance one of each form.
    if (found && !wanted.contains(found))
      wanted << found;
  }
  settings.endGroup();
  for (Look *look : wanted)
    setLookFavorite(model, look, true);
}
