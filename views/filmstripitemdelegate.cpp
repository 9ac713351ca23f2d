#include "views/filmstripitemdelegate.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>

#include "views/filmstripthumbscache.h"

namespace {
constexpr int kCellSize = 100;
} // namespace

FilmStripItemDelegate::FilmStripItemDelegate(QSharedPointer<FilmStripThumbsCache> cache, QObject *parent)
    : QAbstractItemDelegate(parent), m_cache(std::move(cache)) {
  // The picture is drawn within a thumbnail's 94 x 94, so that it stays inside its own cell, and at the
  // screen's pixel ratio.
  const qreal ratio = qGuiApp->devicePixelRatio();
  QImageReader reader(QStringLiteral(":/icons/browsing/loading.svg"));
  reader.setScaledSize(reader.size() * ratio);
  const QImage loading = reader.read();
  if (!loading.isNull()) {
    m_loading = QPixmap::fromImage(
        loading.scaled(QSize(94, 94) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_loading.setDevicePixelRatio(ratio);
  }
}

void FilmStripItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
  const QRect cell = option.rect;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter->fillRect(cell, selected ? QColor(QStringLiteral("#D8D8D8")) : QColor(QStringLiteral("#3d3d3d")));
  painter->drawLine(cell.right(), 0, cell.right(), kCellSize);
  const QString key = index.data(Qt::DisplayRole).toString();
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = m_loading;
    if (m_cache)
      m_cache->requestThumbnail(key, index);
  }
  if (pixmap.isNull())
    return;
  // Placed by its size on the screen: a pixmap of a higher pixel ratio covers fewer logical pixels than
  // it has pixels.
  const QSize shown = (QSizeF(pixmap.size()) / pixmap.devicePixelRatioF()).toSize();
  painter->drawPixmap(cell.left() + (kCellSize - shown.width()) / 2, (kCellSize - shown.height()) / 2,
                      pixmap);
}

QSize FilmStripItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
  return QSize(kCellSize, kCellSize);
}
