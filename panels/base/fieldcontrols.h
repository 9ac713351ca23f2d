#pragma once

#include "platform/params/maskfield.h"
#include "platform/params/paramfield.h"

class QSlider;
class QSpinBox;
class SliderWrapper;
class SpinBoxWrapper;

// The range of a slider and its spin box from the one field table, times the slider's scale.
void setFieldRange(QSlider *slider, QSpinBox *spin, const ParamMember &member, double scale = 1.0);

// The same from the table of a layer's mask fields.
void setMaskFieldRange(QSlider *slider, QSpinBox *spin, const MaskMember &member, double scale = 1.0);

// One value on a slider and the spin box beside it.
void showSliderValue(SliderWrapper *slider, SpinBoxWrapper *spin, int value);
