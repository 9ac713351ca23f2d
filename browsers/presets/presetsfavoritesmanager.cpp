/*
 * Links each starred preset to its read-only copy by pairs of persistent indexes, source row to
 * copy row, kept in m_favorites. addFavorite makes the copy and records the pair, while
 * removeFavorite only takes the copy out of its group. The two lookups turn the pairs back into
 * presets through the model, so they answer only for presets that have a row there.
 */
#include "browsers/presets/presetsfavoritesmanager.h"

#include <algorithm>

#include <QPair>

#include "browsers/presets/presetmodel.h"
#include "browsers/presets/presetnames.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"

PresetsFavoritesManager::PresetsFavoritesManager(QObject *parent) : FavoritesManager(parent) {}

PresetModel *PresetsFavoritesManager::model() const {
  if (m_model)
    return m_model;
  // Without setModel the model is sought among the parent's direct children, and there is none
  // without a parent.
  return parent() ? parent()->findChild<PresetModel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QModelIndex PresetsFavoritesManager::addFavorite(const QModelIndex &index) {
  PresetModel *presetModel = model();
  const QSharedPointer<Preset> source = presetModel ? presetModel->presetAt(index) : QSharedPointer<Preset>();
  if (!source)
    return QModelIndex();
  // A favourite has one copy; starring it again shows the one it has.
  const auto known = m_favorites.constFind(QPersistentModelIndex(index));
  // A pair whose copy has lost its row counts as no pair: a new copy is made and the insert below
  // replaces the old value.
  if (known != m_favorites.constEnd() && known.value().isValid())
    return known.value();
  PresetGroup *favorites = nullptr;
  for (PresetGroup *group : presetModel->groups()) {
    if (isFavoritesGroup(group)) {
      favorites = group;
      break;
    }
  }
  // The group has to be in the model already, as it is not made here; a preset of the group itself
  // gets no copy of its copy.
  if (!favorites || source->group() == favorites)
    return QModelIndex();
  auto copy = QSharedPointer<Preset>::create();
  copy->copyFrom(*source);
  copy->setGroup(nullptr);
  copy->setReadOnly(true);
  favorites->appendPreset(copy);
  // The model must know the copy by now, since the pair is built from its row.
  const QModelIndex copyIndex = presetModel->indexOfPreset(copy);
  m_favorites.insert(QPersistentModelIndex(index), QPersistentModelIndex(copyIndex));
  return copyIndex;
}

void PresetsFavoritesManager::removeFavorite(const QModelIndex &index) {
  PresetModel *presetModel = model();
  const QSharedPointer<Preset> copy = presetModel ? presetModel->presetAt(index) : QSharedPointer<Preset>();
  if (copy && copy->group())
    copy->group()->removePreset(copy);
}

QList<QSharedPointer<Preset>> PresetsFavoritesManager::favoritePresets() const {
  QList<QPair<int, QSharedPointer<Preset>>> ordered;
  const PresetModel *presetModel = model();
  if (!presetModel)
    return {};
  for (auto it = m_favorites.cbegin(); it != m_favorites.cend(); ++it) {
    if (!it.key().isValid())
      continue;
    // A favourite whose copy is gone sorts first: copies in rows 2 and 0 and a lost one give the
    // order -1, 0, 2.
    if (const QSharedPointer<Preset> preset = presetModel->presetAt(it.key()))
      ordered << qMakePair(it.value().isValid() ? it.value().row() : -1, preset);
  }
  // In the order of their copies, so that the favourites come back in the order they were shown.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  QList<QSharedPointer<Preset>> presets;
  for (const auto &entry : qAsConst(ordered))
    presets << entry.second;
  return presets;
}

QSharedPointer<Preset> PresetsFavoritesManager::copyOf(const QSharedPointer<Preset> &preset) const {
  const PresetModel *presetModel = model();
  if (!presetModel || !preset)
    return QSharedPointer<Preset>();
  const QModelIndex own = presetModel->indexOfPreset(preset);
  const auto it = m_favorites.constFind(QPersistentModelIndex(own));
  return it == m_favorites.constEnd() ? QSharedPointer<Preset>() : presetModel->presetAt(it.value());
}
