#include "panels/base/fieldcontrols.h"

#include <cmath>

#include <QSlider>
#include <QSpinBox>

#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

void setFieldRange(QSlider *slider, QSpinBox *spin, const ParamMember &member, double scale) {
  const ParamField &field = paramField(member);
  const int low = static_cast<int>(std::lround(field.minimum * scale));
  const int high = static_cast<int>(std::lround(field.maximum * scale));
  slider->setRange(low, high);
  spin->setRange(low, high);
}

void showSliderValue(SliderWrapper *slider, SpinBoxWrapper *spin, int value) {
  slider->setValue(value);
  spin->setValue(value);
}
