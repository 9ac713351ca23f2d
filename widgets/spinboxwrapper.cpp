/*
 * Repeats each base value change with a constant true, and offers events to leaveUndoKeyToWindow()
 * first.
 */
#include "widgets/spinboxwrapper.h"

#include <QEvent>

#include "widgets/windowundokeys.h"

SpinBoxWrapper::SpinBoxWrapper(QWidget *parent) : QSpinBox(parent) {
  connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int v) { emit valueChanged(v, true); });
}

void SpinBoxWrapper::setValue(int value) {
  // Silences the base signal and thus the two-argument one too; restoring the former state
  // respects a caller's own block.
  const bool wasBlocked = blockSignals(true);
  QSpinBox::setValue(value);
  blockSignals(wasBlocked);
}

bool SpinBoxWrapper::event(QEvent *event) {
  if (leaveUndoKeyToWindow(event))
    return true;
  return QSpinBox::event(event);
}
