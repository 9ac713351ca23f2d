#pragma once

#include <array>

#include "platform/params/vtlparams.h"

class QCheckBox;
class SliderWrapper;
class SpinBoxWrapper;

// The ten finishing adjustments as rows of a form: its switch, slider and spin box, and the switch and
// value fields they edit. The finishing panel and the graduated filter's layers name their controls
// alike, so one table serves every form that carries them.
template <typename Form> struct FinishingRow {
  QCheckBox *Form::*box;
  SliderWrapper *Form::*slider;
  SpinBoxWrapper *Form::*spin;
  bool VTLParams::*on;
  int VTLParams::*value;
};

template <typename Form> const std::array<FinishingRow<Form>, 10> &finishingRows() {
  using F = Form;
  static const std::array<FinishingRow<Form>, 10> rows = {{
      {&F::colorTempCheckbox, &F::colorTempSlider, &F::colorTempSpinBox, &VTLParams::bFinishTemp,
       &VTLParams::iFinishTemp},
      {&F::tintCheckbox, &F::tintSlider, &F::tintSpinBox, &VTLParams::bFinishTint, &VTLParams::iFinishTint},
      {&F::exposureCheckbox, &F::exposureSlider, &F::exposureSpinBox, &VTLParams::bFinishExposure,
       &VTLParams::iFinishExposure},
      {&F::contrastCheckbox, &F::contrastSlider, &F::contrastSpinBox, &VTLParams::bFinishContrast,
       &VTLParams::iFinishContrast},
      {&F::highlightsCheckbox, &F::highlightsSlider, &F::highlightsSpinBox, &VTLParams::bFinishHighlights,
       &VTLParams::iFinishHighlights},
      {&F::shadowsCheckbox, &F::shadowsSlider, &F::shadowsSpinBox, &VTLParams::bFinishShadows,
       &VTLParams::iFinishShadows},
      {&F::whitesCheckbox, &F::whitesSlider, &F::whitesSpinBox, &VTLParams::bFinishWhites,
       &VTLParams::iFinishWhites},
      {&F::blacksCheckbox, &F::blacksSlider, &F::blacksSpinBox, &VTLParams::bFinishBlacks,
       &VTLParams::iFinishBlacks},
      {&F::colorVibranceCheckbox, &F::colorVibranceSlider, &F::colorVibranceSpinBox,
       &VTLParams::bFinishVibrancy, &VTLParams::iFinishVibrancy},
      {&F::saturationCheckbox, &F::saturationSlider, &F::saturationSpinBox, &VTLParams::bFinishSaturation,
       &VTLParams::iFinishSaturation},
  }};
  return rows;
}
