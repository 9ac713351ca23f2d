#pragma once

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>

// Pairs the row of a favourite with the row of its copy in the favourites group. The derived managers
// make and remove the copies.
class FavoritesManager : public QObject {
  Q_OBJECT

public:
  explicit FavoritesManager(QObject *parent = nullptr);
  ~FavoritesManager() override;

  // Makes the copy of the favourite at `index` and returns the copy's index.
  virtual QModelIndex addFavorite(const QModelIndex &index) = 0;
  // Removes the copy at `index`.
  virtual void removeFavorite(const QModelIndex &index) = 0;

  // Given either row of a pair: removes the copy, forgets the pair and returns the favourite's own row;
  // an invalid index when the row belongs to no pair.
  QModelIndex favoriteIndex(const QModelIndex &index);
  QModelIndex unfavorite(const QModelIndex &index) { return favoriteIndex(index); }

  // Forgets every pair without touching the rows (the model was replaced).
  void clearFavorites() { m_favorites.clear(); }

protected:
  // Own row to copy row.
  QHash<QPersistentModelIndex, QPersistentModelIndex> m_favorites;
};
