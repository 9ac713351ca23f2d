/*
 * Draws a swatch from its item's background brush and display text, choosing the text colour by
 * the swatch's lightness.
 */
#include "panels/beautify/colorsamplerdelegate.h"

#include <QPainter>

void ColorSamplerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
  painter->save();
  const QColor swatch = index.data(Qt::BackgroundRole).value<QBrush>().color();
  painter->setBrush(swatch);
  const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
  painter->setPen(hovered ? QColor(70, 210, 242) : QColor(Qt::white));
  // Drawn one pixel inside the cell, so that neighbouring outlines do not share a line.
  painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty()) {
    // The name in the middle of its swatch, dark on the pale ones and light on the deep ones.
    const QRect room = option.rect.adjusted(8, 2, -4, -2);
    painter->setFont(option.font);
    // Lightness is the mean of the largest and smallest channel: (229, 126, 189) gives about 0.70
    // and dark text, (172, 56, 105) about 0.45 and white.
    painter->setPen(swatch.lightnessF() > 0.6 ? QColor(38, 38, 38) : QColor(Qt::white));
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
  }
  painter->restore();
}
