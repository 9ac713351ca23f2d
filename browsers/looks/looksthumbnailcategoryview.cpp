/*
 * Builds one tile per look row, inside the section widget of its group, and keeps tiles, selection
 * and the model's current look in step. A click on a tile moves the view's current index, whose
 * change is passed to LooksModel::setCurrentLook; a click on its star leaves as lookFavorited
 * without changing the look here. A tile holds a copy of the look's state, so it shows changes
 * once updateThumbnailWidget runs.
 */
#include "browsers/looks/looksthumbnailcategoryview.h"

#include <QItemSelectionModel>

#include "browsers/looks/looksmodel.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "widgets/thumbnailgroup.h"
#include "widgets/thumbnailwidget.h"

LooksThumbnailCategoryView::LooksThumbnailCategoryView(QWidget *parent) : ThumbnailCategoryView(parent) {}

void LooksThumbnailCategoryView::createThumbnailWidget(const QModelIndex &index) {
  // Rows whose parent is not a group get no tile, and neither does a look whose section is not
  // there yet or that already has a tile.
  if (!index.isValid() || !LooksModel::groupAt(index.parent()))
    return;
  Look *look = LooksModel::lookAt(index);
  ThumbnailGroup *section = m_groups.value(index.parent());
  if (!look || !section || m_thumbnails.contains(index))
    return;
  auto *tile = new ThumbnailWidget(look->name(), section);
  tile->setImage(look->thumbnail());
  tile->setLoading(look->loadingIndicator());
  tile->setStarred(look->isFavorite());
  tile->setToolTip(QStringLiteral("<p>%1</p>").arg(look->name().toHtmlEscaped()));
  section->addThumbnail(tile);
  // The click handler can outlast row changes, so it holds a persistent index that follows the
  // look when rows above it are added or removed.
  const QPersistentModelIndex row(index);
  m_thumbnails.insert(row, tile);
  connect(tile, &ThumbnailWidget::selected, this, [this, row]() {
    if (!selectionModel())
      return;
    const auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current;
    // Only the chosen look's tile takes its look off: the view's current row can stay on a look that
    // is no longer chosen (a look taken off elsewhere only clears the selection).
    auto *looks = qobject_cast<LooksModel *>(model());
    const bool chosen = looks ? looks->currentLook() == row
                              : selectionModel()->currentIndex() == row && selectionModel()->isSelected(row);
    const QModelIndex target = chosen ? QModelIndex() : QModelIndex(row);
    selectionModel()->setCurrentIndex(target, flags);
    // A current row that did not move sends no notice of its own.
    if (looks && looks->currentLook() != target)
      looks->setCurrentLook(target);
  });
  connect(tile, &ThumbnailWidget::favorite, this,
          [this, look](bool starred) { emit lookFavorited(look, starred); });
}

void LooksThumbnailCategoryView::updateThumbnailWidget(const QModelIndex &index) {
  Look *look = LooksModel::lookAt(index);
  ThumbnailWidget *tile = m_thumbnails.value(index);
  if (!look || !tile || !index.parent().isValid())
    return;
  tile->setImage(look->thumbnail());
  tile->setLoading(look->loadingIndicator());
  tile->setStarred(look->isFavorite());
}

void LooksThumbnailCategoryView::connectSelectionModel() {
  ThumbnailCategoryView::connectSelectionModel();
  if (!selectionModel())
    return;
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
    // A group row has no valid parent, so moving there takes the current look off.
    if (auto *looks = qobject_cast<LooksModel *>(model()))
      looks->setCurrentLook(current.parent().isValid() ? current : QModelIndex());
  });
}
