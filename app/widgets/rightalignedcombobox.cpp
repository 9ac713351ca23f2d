#include "app/widgets/rightalignedcombobox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

RightAlignedComboBox::RightAlignedComboBox(QWidget *parent) : QComboBox(parent) {}

void RightAlignedComboBox::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // The frame and arrow come from the style; the text is drawn by hand so that it can sit at the right.
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  option.currentText.clear();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  const QString text = fontMetrics().elidedText(currentText(), Qt::ElideLeft, field.width() - 4);
  painter.drawText(field.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
}
