/*
 * Tells separator rows from ordinary ones by the mark in their accessible description and handles
 * just those itself, in both painting and sizing; other rows go to QItemDelegate unchanged.
 */
#include "panels/graduated/separatorfixcomboboxdelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

SeparatorFixComboBoxDelegate::SeparatorFixComboBoxDelegate(QComboBox *combo, QObject *parent)
    : QItemDelegate(parent), m_combo(combo) {}

bool SeparatorFixComboBoxDelegate::isSeparator(const QModelIndex &index) {
  // The mark that QComboBox::insertSeparator leaves on its row.
  return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void SeparatorFixComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
  if (!isSeparator(index)) {
    QItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOption line;
  line.rect = option.rect;
  // The row's rectangle may be narrower than the list, so the width comes from the viewport.
  if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
    line.rect.setWidth(view->viewport()->width());
  // The combo's style wins over the list's own; with neither at hand the row stays blank.
  QStyle *style = m_combo != nullptr         ? m_combo->style()
                  : option.widget != nullptr ? option.widget->style()
                                             : nullptr;
  if (style != nullptr)
    style->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &line, painter, m_combo);
}

QSize SeparatorFixComboBoxDelegate::sizeHint(const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const {
  // Without this height the row would keep the space of a line of text around the separator.
  if (isSeparator(index))
    return QSize(2, 2);
  return QItemDelegate::sizeHint(option, index);
}
