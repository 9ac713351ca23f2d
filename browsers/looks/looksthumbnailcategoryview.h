#pragma once

#include "widgets/thumbnailcategoryview.h"

class Look;

// The thumbnail browser of the looks: a tile per look with the photo under that look, a loading
// animation and a favourite star. A click on the current tile takes the look off.
class LooksThumbnailCategoryView : public ThumbnailCategoryView {
  Q_OBJECT

public:
  explicit LooksThumbnailCategoryView(QWidget *parent = nullptr);

signals:
  void lookFavorited(Look *look, bool favorite);

protected:
  void createThumbnailWidget(const QModelIndex &index) override;
  void updateThumbnailWidget(const QModelIndex &index) override;
  void connectSelectionModel() override;
};
