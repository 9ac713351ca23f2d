#pragma once

#include <QString>

class PresetGroup;
class PresetManager;

// The name of the group that holds the favourite copies; never a name of the user's own groups.
QString favoritesGroupName();
bool isReservedGroupName(const QString &name);
// The group of favourite copies: named "Favorites" and read-only (a user's group of that name is not it).
bool isFavoritesGroup(const PresetGroup *group);
PresetGroup *findFavoritesGroup(const PresetManager *manager);
// Whether a new user group of that name could be stored: a name no group has, whose file no group uses,
// and not the favourites group's.
bool isFreeGroupName(const PresetManager *manager, const QString &name);
// The name itself when free, else "Name 2", "Name 3" ...
QString freeGroupName(const PresetManager *manager, const QString &name);
