/*
 * Decides which names a preset group may take and finds the read-only favourites group by its
 * name.
 */
#include "browsers/presets/presetnames.h"

#include "presets/presetgroup.h"
#include "presets/presetmanager.h"

QString favoritesGroupName() {
  return QStringLiteral("Favorites");
}

// Spaces do not get round the reservation: " Favorites " counts as reserved too.
bool isReservedGroupName(const QString &name) {
  return name.simplified() == favoritesGroupName();
}

bool isFavoritesGroup(const PresetGroup *group) {
  return group && group->isReadOnly() && group->name(QString()) == favoritesGroupName();
}

PresetGroup *findFavoritesGroup(const PresetManager *manager) {
  if (!manager)
    return nullptr;
  for (PresetGroup *group : manager->groups()) {
    if (isFavoritesGroup(group))
      return group;
  }
  return nullptr;
}

bool isFreeGroupName(const PresetManager *manager, const QString &name) {
  return manager && !name.trimmed().isEmpty() && !isReservedGroupName(name) && !manager->groupByName(name) &&
         !manager->groupByFileName(name);
}

// Counts up from 2: if "Warm" and "Warm 2" are taken, the result is "Warm 3". A blank name or a
// null manager returns the name unchanged.
QString freeGroupName(const PresetManager *manager, const QString &name) {
  if (!manager || name.trimmed().isEmpty() || isFreeGroupName(manager, name))
    return name;
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1 %2").arg(name).arg(n);
    if (isFreeGroupName(manager, candidate))
      return candidate;
  }
}
