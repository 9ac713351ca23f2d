#include "widgets/doublespinboxwrapper.h"

DoubleSpinBoxWrapper::DoubleSpinBoxWrapper(QWidget *parent) : QDoubleSpinBox(parent) {
  connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          [this](double v) { emit valueChanged(v, true); });
}
