#pragma once

#include <QSharedPointer>
#include <QString>

#include "widgets/thumbnailcategoryview.h"

class Preset;

// The thumbnail browser of the presets: a section per group, a tile per preset with the photo corrected
// by it, a loading animation and a favourite star.
class PresetThumbnailCategoryView : public ThumbnailCategoryView {
  Q_OBJECT

public:
  explicit PresetThumbnailCategoryView(QWidget *parent = nullptr);

  static QString presetToolTip(const QSharedPointer<Preset> &preset);

signals:
  void presetSelected(QSharedPointer<Preset> preset);
  void presetFavorited(QSharedPointer<Preset> preset, bool checked);

protected:
  void createThumbnailWidget(const QModelIndex &index) override;
  void updateThumbnailWidget(const QModelIndex &index) override;
  void connectSelectionModel() override;
};
