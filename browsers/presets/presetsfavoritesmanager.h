#pragma once

#include <QList>
#include <QSharedPointer>

#include "widgets/favoritesmanager.h"

class Preset;
class PresetModel;

// Makes and removes the read-only copies of favourite presets in the "Favorites" group of a preset model.
class PresetsFavoritesManager : public FavoritesManager {
  Q_OBJECT

public:
  explicit PresetsFavoritesManager(QObject *parent = nullptr);

  // The model whose rows the pairs name; the panel's model unless set otherwise.
  void setModel(PresetModel *model) { m_model = model; }
  PresetModel *model() const;

  QModelIndex addFavorite(const QModelIndex &index) override;
  void removeFavorite(const QModelIndex &index) override;

  // The favourite presets themselves, not their copies.
  QList<QSharedPointer<Preset>> favoritePresets() const;
  // The copy of a favourite preset, or null.
  QSharedPointer<Preset> copyOf(const QSharedPointer<Preset> &preset) const;

private:
  PresetModel *m_model = nullptr;
};
