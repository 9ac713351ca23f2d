/*
 * Lets a combo box choose from a tree, although QComboBox knows its current item only as a row
 * under one root index. Opening the popup puts the root at the top of the model; hiding it, or
 * selecting an index from code, moves the root to the item's parent. An event filter on the tree's
 * viewport decides whether the next hide request is swallowed.
 */
#include "widgets/treecombobox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>

TreeComboBox::TreeComboBox(QWidget *parent) : QComboBox(parent) {
  auto *tree = new QTreeView(this);
  tree->setFrameShape(QFrame::NoFrame);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setWordWrap(true);
  tree->setAllColumnsShowFocus(true);
  tree->header()->setVisible(false);
  setView(tree);
  tree->viewport()->installEventFilter(this);
}

bool TreeComboBox::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress && watched == view()->viewport()) {
    // A press on a branch mark or empty space opens or closes a group: the popup stays.
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    const QModelIndex index = view()->indexAt(pos);
    // An invalid index has an empty rectangle, so empty space sets the flag too; a press on an
    // item clears it.
    m_skipNextHide = !view()->visualRect(index).contains(pos);
  }
  return false;
}

void TreeComboBox::showPopup() {
  auto *tree = static_cast<QTreeView *>(view());
  QAbstractItemModel *itemModel = model();
  const int rows = itemModel->rowCount();
  bool anyExpanded = false;
  for (int row = 0; row < rows && !anyExpanded; ++row)
    anyExpanded = tree->isExpanded(itemModel->index(row, 0));
  if (rows > 0 && !anyExpanded)
    tree->expand(itemModel->index(0, 0));
  setRootModelIndex(QModelIndex());
  QComboBox::showPopup();
}

void TreeComboBox::hidePopup() {
  if (!view()->isVisible())
    return;
  if (m_skipNextHide)
    m_skipNextHide = false;
  else
    QComboBox::hidePopup();
  const QModelIndex current = view()->currentIndex();
  // The root goes first, since the row is counted under it: for the third child of a group, the
  // group becomes root, then row 2 current.
  setRootModelIndex(current.parent());
  setCurrentIndex(current.row());
}

QModelIndex TreeComboBox::findIndex(const QVariant &value, int role, Qt::MatchFlags flags) const {
  const QModelIndex start = model()->index(0, modelColumn());
  if (!start.isValid())
    return QModelIndex();
  const QModelIndexList found = model()->match(start, role, value, 1, flags);
  return found.isEmpty() ? QModelIndex() : found.first();
}

// An invalid index gives row -1, which leaves nothing selected.
void TreeComboBox::selectIndex(const QModelIndex &index) {
  setRootModelIndex(index.parent());
  setCurrentIndex(index.row());
}
