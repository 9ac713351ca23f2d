/*
 * Searches the pairs linearly by either row and dissolves the one that matches.
 */
#include "widgets/favoritesmanager.h"

FavoritesManager::FavoritesManager(QObject *parent) : QObject(parent) {}

FavoritesManager::~FavoritesManager() = default;

QModelIndex FavoritesManager::favoriteIndex(const QModelIndex &index) {
  if (!index.isValid())
    return QModelIndex();
  for (auto it = m_favorites.begin(); it != m_favorites.end(); ++it) {
    if (it.key() != index && it.value() != index)
      continue;
    // Both rows are saved because erase() invalidates the iterator; the pair is already gone when
    // removeFavorite() runs.
    const QPersistentModelIndex own = it.key();
    const QPersistentModelIndex copy = it.value();
    m_favorites.erase(it);
    removeFavorite(copy);
    return own;
  }
  return QModelIndex();
}
