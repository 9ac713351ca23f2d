#pragma once

#include <QAbstractItemDelegate>
#include <QPixmap>
#include <QSharedPointer>

class FilmStripThumbsCache;

// Paints one 100 x 100 cell of the film strip: its background, the separator and the cached thumbnail,
// or the loading picture while the thumbnail is asked for.
class FilmStripItemDelegate : public QAbstractItemDelegate {
  Q_OBJECT

public:
  FilmStripItemDelegate(QSharedPointer<FilmStripThumbsCache> cache, QObject *parent);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  QSharedPointer<FilmStripThumbsCache> m_cache;
  QPixmap m_loading;
};
