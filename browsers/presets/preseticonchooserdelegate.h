#pragma once

#include <QStyledItemDelegate>

// Draws an entry of the icon chooser as its icon alone, in its On state while selected.
class PresetIconChooserDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit PresetIconChooserDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
