#pragma once

#include <QStyledItemDelegate>

// Paints a palette swatch: its colour in a white outline (cyan under the mouse) and its name, if any.
// Selection and focus are not drawn: the current colour shows on the sampler's button.
class ColorSamplerDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
