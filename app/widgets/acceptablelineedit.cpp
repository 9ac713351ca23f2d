/*
 * Emits accepted when the keypad's Enter is released; the main key, Key_Return, goes to QLineEdit
 * as usual.
 */
#include "app/widgets/acceptablelineedit.h"

#include <QKeyEvent>

AcceptableLineEdit::AcceptableLineEdit(QWidget *parent) : QLineEdit(parent) {}

void AcceptableLineEdit::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier)) {
    event->accept();
    emit accepted();
    return;
  }
  QLineEdit::keyReleaseEvent(event);
}
