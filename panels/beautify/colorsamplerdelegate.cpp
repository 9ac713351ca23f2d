#include "panels/beautify/colorsamplerdelegate.h"

#include <QPainter>
#include <QTextOption>

void ColorSamplerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
  painter->save();
  painter->setBrush(index.data(Qt::BackgroundRole).value<QBrush>());
  const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
  painter->setPen(hovered ? QColor(70, 210, 242) : QColor(Qt::white));
  painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
  const QVariant text = index.data(Qt::DisplayRole);
  if (!text.isNull() && !text.toString().isNull())
    painter->drawText(QRectF(option.rect.translated(5, 20)), text.toString(), QTextOption());
  painter->restore();
}
