#include "widgets/spinboxwrapper.h"

SpinBoxWrapper::SpinBoxWrapper(QWidget *parent) : QSpinBox(parent) {
  connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int v) { emit valueChanged(v, true); });
}

void SpinBoxWrapper::setValue(int value) {
  const bool wasBlocked = blockSignals(true);
  QSpinBox::setValue(value);
  blockSignals(wasBlocked);
}
