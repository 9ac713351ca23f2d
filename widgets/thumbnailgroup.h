#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QToolButton;
class ThumbnailWidget;

// One collapsible section of a thumbnail browser: a title button over a grid of tiles, two per row.
class ThumbnailGroup : public QWidget {
  Q_OBJECT

public:
  ThumbnailGroup(const QString &title, QWidget *parent = nullptr);

  void addThumbnail(ThumbnailWidget *tile);
  // Moves a tile of this section to a position (the row order of the model).
  void placeThumbnail(ThumbnailWidget *tile, int position);
  void removeThumbnail(ThumbnailWidget *tile);
  QList<ThumbnailWidget *> thumbnails() const { return m_tiles; }

  bool isExpanded() const;
  void setTitle(const QString &title);
  QString title() const;
  void setSelected(bool selected);

public slots:
  void setExpanded(bool expanded);

signals:
  void expandedChanged(bool expanded);

private:
  void relayout();

  QToolButton *m_header = nullptr;
  QWidget *m_content = nullptr;
  QGridLayout *m_grid = nullptr;
  QList<ThumbnailWidget *> m_tiles;
};
