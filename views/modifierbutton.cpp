/*
 * Fills the button's text from its format when a value is set, and signals a click at the press
 * itself.
 */
#include "views/modifierbutton.h"

#include <QMouseEvent>

ModifierButton::ModifierButton(QWidget *parent) : QPushButton(parent) {}

void ModifierButton::setValue(const QVariant &value) {
  m_value = value;
  setText(m_format.arg(value.toString(), 0, QLatin1Char(' ')));
}

void ModifierButton::mousePressEvent(QMouseEvent *event) {
  emit clicked(event->button(), event->modifiers());
  event->accept();
}
