#pragma once

#include <QList>
#include <QPointer>

#include "widgets/favoritesmanager.h"

class Look;
class LookGroup;
class LooksModel;
class QSettings;

// Favourite looks as copies in a "Favorites" group of the looks model. The group is the one this
// manager made, known by identity, so a user folder of the same name is never taken for it.
class LooksFavoritesManager : public FavoritesManager {
  Q_OBJECT

public:
  explicit LooksFavoritesManager(QObject *parent = nullptr);
  ~LooksFavoritesManager() override;

  // The favourites group at row 0 of the model, made on first use.
  LookGroup *ensureFavoritesGroup(LooksModel *model);
  LookGroup *favoritesGroup() const;
  // Takes the favourites group out of the model and frees it once it holds no look.
  void removeFavoritesGroupIfEmpty(LooksModel *model);

  // A source that already has a copy gets that copy back, not a second one.
  QModelIndex addFavorite(const QModelIndex &index) override;
  void removeFavorite(const QModelIndex &index) override;
  // The source looks of the pairs, never copies.
  QList<Look *> favoriteLooks() const;

  // Stars or unstars a look of the model (an original or its copy) and sets the flag on both rows;
  // makes the favourites group first and removes it with its last look.
  void setLookFavorite(LooksModel *model, Look *look, bool favorite);

  // The settings group holds one key per favourite: its look id, with "group-look" as the value for
  // people reading the file.
  void saveFavorites(QSettings &settings) const;
  // Also reads the older entries keyed by display name, whose value is "group-look".
  void loadFavorites(QSettings &settings, LooksModel *model);
  static const char *settingsGroup() { return "favorite-looks"; }

private:
  QPointer<LookGroup> m_group;
};
