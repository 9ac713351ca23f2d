/*
 * Paints the combo box in two passes: the style draws the control without its content, then the
 * current text is drawn into the edit field's rectangle.
 */
#include "widgets/rightalignedcombobox.h"

#include <QPainter>
#include <QStyleOptionComboBox>

RightAlignedComboBox::RightAlignedComboBox(QWidget *parent) : QComboBox(parent) {}

void RightAlignedComboBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // The text is later drawn with QPalette::NoRole, which leaves the painter's pen in charge of its
  // colour.
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // Frame, button and arrow from the style; the text is drawn by hand so that it sits at the right.
  option.currentText.clear();
  option.currentIcon = QIcon();
  style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.save();
  // Long text is cut at the field's edge rather than running under the arrow.
  painter.setClipRect(field);
  const QString text = currentText();
  // An editable box shows its text through its own line edit.
  if (!text.isEmpty() && !isEditable()) {
    const Qt::Alignment alignment =
        QStyle::visualAlignment(layoutDirection(), Qt::AlignRight | Qt::AlignVCenter);
    style()->drawItemText(&painter, field.adjusted(1, 0, -1, 0), static_cast<int>(alignment), palette(),
                          isEnabled(), text, QPalette::NoRole);
  }
  painter.restore();
}
