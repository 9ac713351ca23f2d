#include "widgets/spinboxwrapper.h"

#include <QEvent>

#include "widgets/windowundokeys.h"

SpinBoxWrapper::SpinBoxWrapper(QWidget *parent) : QSpinBox(parent) {
  connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int v) { emit valueChanged(v, true); });
}

void SpinBoxWrapper::setValue(int value) {
  const bool wasBlocked = blockSignals(true);
  QSpinBox::setValue(value);
  blockSignals(wasBlocked);
}

bool SpinBoxWrapper::event(QEvent *event) {
  // Not taken: the key goes on to the window's undo or redo action.
  if (isWindowUndoKey(event)) {
    event->ignore();
    return true;
  }
  return QSpinBox::event(event);
}
