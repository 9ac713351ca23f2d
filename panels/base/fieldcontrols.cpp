/*
 * Gives a slider and its spin box the same whole-number limits from a field table, so that both
 * count in slider steps.
 */
#include "panels/base/fieldcontrols.h"

#include <cmath>

#include <QSlider>
#include <QSpinBox>

#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

void setScaledRange(QSlider *slider, QSpinBox *spin, double minimum, double maximum, double scale) {
  // Rounding matters because scaled decimals can fall just short: 0.29 * 100 is 28.999... in a
  // double, which a plain cast would cut to 28.
  const int low = static_cast<int>(std::lround(minimum * scale));
  const int high = static_cast<int>(std::lround(maximum * scale));
  slider->setRange(low, high);
  spin->setRange(low, high);
}

} // namespace

void setFieldRange(QSlider *slider, QSpinBox *spin, const ParamMember &member, double scale) {
  const ParamField &field = paramField(member);
  setScaledRange(slider, spin, field.minimum, field.maximum, scale);
}

void setMaskFieldRange(QSlider *slider, QSpinBox *spin, const MaskMember &member, double scale) {
  const MaskField &field = maskField(member);
  setScaledRange(slider, spin, field.minimum, field.maximum, scale);
}

void showSliderValue(SliderWrapper *slider, SpinBoxWrapper *spin, int value) {
  // The value is already in slider steps; no scale is applied here.
  slider->setValue(value);
  spin->setValue(value);
}
