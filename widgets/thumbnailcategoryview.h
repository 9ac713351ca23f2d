#pragma once

#include <QHash>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QScrollArea>

class QAbstractItemModel;
class QItemSelection;
class QItemSelectionModel;
class QKeyEvent;
class QShowEvent;
class QVBoxLayout;
class ThumbnailGroup;
class ThumbnailWidget;

// A grouped thumbnail browser over a two-level model: one collapsible section per top-level row and one
// tile per child row. The derived views make the tiles.
class ThumbnailCategoryView : public QScrollArea {
  Q_OBJECT

public:
  explicit ThumbnailCategoryView(QWidget *parent = nullptr);
  ~ThumbnailCategoryView() override;

  void setModel(QAbstractItemModel *model);
  QAbstractItemModel *model() const { return m_model; }
  QItemSelectionModel *selectionModel() const { return m_selectionModel; }

  ThumbnailGroup *groupWidget(const QModelIndex &index) const { return m_groups.value(index); }
  ThumbnailWidget *thumbnailWidget(const QModelIndex &index) const { return m_thumbnails.value(index); }

signals:
  void shown();

protected:
  // A section titled with the group's name, following the group's expanded state (role 257 of the row).
  virtual void createGroupWidget(const QModelIndex &index);
  virtual void createThumbnailWidget(const QModelIndex &index);
  virtual void updateThumbnailWidget(const QModelIndex &index);
  virtual void connectSelectionModel();

  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

  QHash<QPersistentModelIndex, ThumbnailGroup *> m_groups;
  QHash<QPersistentModelIndex, ThumbnailWidget *> m_thumbnails;

private:
  void rebuild();
  void clearWidgets();
  void onRowsInserted(const QModelIndex &parent, int first, int last);
  void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
  void onCurrentChanged(const QModelIndex &current);
  void placeGroups();

  QAbstractItemModel *m_model = nullptr;
  QItemSelectionModel *m_selectionModel = nullptr;
  QWidget *m_content = nullptr;
  QVBoxLayout *m_layout = nullptr;
};
