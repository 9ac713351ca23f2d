/*
 * Repeats each base value change as the two-argument signal with a constant true, and offers
 * events to leaveUndoKeyToWindow() before the spin box handles them.
 */
#include "widgets/doublespinboxwrapper.h"

#include <QEvent>

#include "widgets/windowundokeys.h"

DoubleSpinBoxWrapper::DoubleSpinBoxWrapper(QWidget *parent) : QDoubleSpinBox(parent) {
  connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          [this](double v) { emit valueChanged(v, true); });
}

bool DoubleSpinBoxWrapper::event(QEvent *event) {
  if (leaveUndoKeyToWindow(event))
    return true;
  return QDoubleSpinBox::event(event);
}
