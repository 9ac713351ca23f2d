#pragma once

#include <memory>

// The RAW development settings of one image, shared between the image state and the RAW editor.
struct VTLRAWParams {
  // When off, development uses the built-in defaults.
  bool customSettings = false;
  bool lensCorrection = true;
  double blacks = 0.0;
  bool exposureOn = true;
  float exposure = 0.0f;
  bool highlightsOn = true;
  int highlights = 0;
  int highlightRange = 25;
  bool fillLightOn = true;
  double fillLight = 0.0;
  double fillRange = 0.25;
  int contrast = 0;
  int sharpen = 3;
  bool whiteBalanceOn = true;
  // 128 uses the custom pair, 129 tint and temperature.
  int whiteBalance = 0;
  int profile = 1;
  int customWb1 = 0;
  int customWb2 = 0;
  int tint = 0;
  int temperature = 6500;
  // 1 develops 16 bits per sample, anything else 8.
  int outputDepth = 0;
  bool editorSettings = false;
};

void resetRawParams(VTLRAWParams &params);
// Does nothing for a null pointer.
void resetRawParams(const std::shared_ptr<VTLRAWParams> &params);

// Equal settings; the output depth never counts, the custom white-balance pair only in mode 128 and
// tint and temperature only in mode 129.
bool rawParamsEqual(const VTLRAWParams &a, const VTLRAWParams &b);
bool rawParamsDiffer(const VTLRAWParams &a, const VTLRAWParams &b);
