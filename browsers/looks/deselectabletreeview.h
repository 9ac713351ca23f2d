#pragma once

#include <QTreeView>

// A tree view in which a click on the selected row deselects it.
class DeselectableTreeView : public QTreeView {
  Q_OBJECT

public:
  using QTreeView::QTreeView;

protected:
  void mousePressEvent(QMouseEvent *event) override;
};
