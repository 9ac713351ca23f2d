/*
 * Paints an item's decoration icon centred in its cell, without the text and background of the
 * base class.
 */
#include "browsers/presets/preseticonchooserdelegate.h"

#include <QIcon>
#include <QPainter>

PresetIconChooserDelegate::PresetIconChooserDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void PresetIconChooserDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const {
  // An item without an icon gives a null QIcon, which paints nothing.
  const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
  const bool selected = option.state & QStyle::State_Selected;
  icon.paint(painter, option.rect, Qt::AlignCenter, QIcon::Normal, selected ? QIcon::On : QIcon::Off);
}
