/*
 * Turns the preset rows of the model into tiles, and clicks on them into signals that carry the
 * preset. Each tile is kept in m_thumbnails under its row, where later updates find it. A click
 * only moves the current row of the selection model; the handler of that change emits
 * presetSelected, so a move made in code is announced the same way. A star click goes straight
 * from the tile to presetFavorited.
 */
#include "browsers/presets/presetthumbnailcategoryview.h"

#include <QItemSelectionModel>

#include "browsers/presets/presetcatalogitem.h"
#include "browsers/presets/presetmodel.h"
#include "presets/preset.h"
#include "widgets/thumbnailgroup.h"
#include "widgets/thumbnailwidget.h"

namespace {

const PresetItem *presetItemAt(const QModelIndex &index) {
  // The role hands out a void pointer, so it must first be cast to the base class; only then can
  // dynamic_cast tell presets from other items, for which the result is null.
  return index.isValid() ? dynamic_cast<const PresetItem *>(static_cast<PresetCatalogItem *>(
                               index.data(PresetModel::ItemRole).value<void *>()))
                         : nullptr;
}

} // namespace

PresetThumbnailCategoryView::PresetThumbnailCategoryView(QWidget *parent) : ThumbnailCategoryView(parent) {}

QString PresetThumbnailCategoryView::presetToolTip(const QSharedPointer<Preset> &preset) {
  if (!preset)
    return QString();
  // Both texts go in with one arg call, so a "%2" inside a name is not taken for the place of the
  // description.
  if (!preset->description().isEmpty())
    return QStringLiteral("<p><b>%1</b></p><p>%2</p>").arg(preset->name(), preset->description());
  return QStringLiteral("<p>%1</p>").arg(preset->name());
}

void PresetThumbnailCategoryView::createThumbnailWidget(const QModelIndex &index) {
  const PresetItem *item = presetItemAt(index);
  ThumbnailGroup *section = m_groups.value(index.parent());
  // A row without a valid parent is no preset and gets no tile. A row whose section does not exist
  // is left out as well, and one that has a tile does not get a second.
  if (!index.isValid() || !index.parent().isValid() || !item || !section || m_thumbnails.contains(index))
    return;
  const QSharedPointer<Preset> preset = item->preset();
  auto *tile = new ThumbnailWidget(preset->name(), section);
  tile->setImage(item->thumbnail());
  tile->setLoading(item->loadingIndicator());
  tile->setToolTip(presetToolTip(preset));
  tile->setStarred(item->isFavorite());
  section->addThumbnail(tile);
  // Persistent, because the click handler runs long after this call, when rows added or removed
  // above may have moved this one.
  const QPersistentModelIndex row(index);
  m_thumbnails.insert(row, tile);
  // Making the row current announces the preset (connectSelectionModel), once per click; the current
  // tile's click announces nothing.
  connect(tile, &ThumbnailWidget::selected, this, [this, row]() {
    if (selectionModel() && selectionModel()->currentIndex() != row)
      selectionModel()->setCurrentIndex(row,
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
  });
  connect(tile, &ThumbnailWidget::favorite, this,
          [this, preset](bool starred) { emit presetFavorited(preset, starred); });
}

void PresetThumbnailCategoryView::updateThumbnailWidget(const QModelIndex &index) {
  const PresetItem *item = presetItemAt(index);
  ThumbnailWidget *tile = m_thumbnails.value(index);
  if (!item || !tile || !index.parent().isValid())
    return;
  tile->setImage(item->thumbnail());
  tile->setLoading(item->loadingIndicator());
  tile->setStarred(item->isFavorite());
}

void PresetThumbnailCategoryView::connectSelectionModel() {
  ThumbnailCategoryView::connectSelectionModel();
  if (!selectionModel())
    return;
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
    // A cleared current row is an invalid index and has no parent either, so clearing the
    // selection announces nothing.
    if (!current.parent().isValid())
      return;
    if (const PresetItem *item = presetItemAt(current))
      emit presetSelected(item->preset());
  });
}
