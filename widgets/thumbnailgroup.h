#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QEvent;
class QGridLayout;
class QToolButton;
class ThumbnailWidget;

// One collapsible section of a thumbnail browser: a header of an arrow and a title over a grid of tiles,
// two per row. The arrow (or a double click on the title) folds the section; a click on the title asks
// for the section to become the current one.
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
  bool isSelected() const;

public slots:
  void setExpanded(bool expanded);

signals:
  void expandedChanged(bool expanded);
  // The user pressed the title with the left button.
  void selected();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void relayout();
  void appendThumbnail(ThumbnailWidget *tile);

  QToolButton *m_indicator = nullptr;
  QToolButton *m_header = nullptr;
  QWidget *m_content = nullptr;
  QGridLayout *m_grid = nullptr;
  QList<ThumbnailWidget *> m_tiles;
};
