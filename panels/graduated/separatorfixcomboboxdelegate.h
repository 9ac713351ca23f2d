#pragma once

#include <QItemDelegate>

class QComboBox;

// Draws the separator rows of a combo's list as a thin line across the whole list, where the plain
// delegate would draw an empty row of text height.
class SeparatorFixComboBoxDelegate : public QItemDelegate {
  Q_OBJECT

public:
  SeparatorFixComboBoxDelegate(QComboBox *combo, QObject *parent);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  static bool isSeparator(const QModelIndex &index);

private:
  QComboBox *m_combo;
};
