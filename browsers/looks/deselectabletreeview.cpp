/*
 * Lets a press on an already selected row clear its selection after the usual handling.
 */
#include "browsers/looks/deselectabletreeview.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

void DeselectableTreeView::mousePressEvent(QMouseEvent *event) {
  const QModelIndex index = indexAt(event->pos());
  // Read before the base class handles the press, because that call changes the selection.
  const bool wasSelected = index.isValid() && selectionModel() && selectionModel()->isSelected(index);
  QTreeView::mousePressEvent(event);
  if (wasSelected)
    selectionModel()->select(index, QItemSelectionModel::Deselect);
}
