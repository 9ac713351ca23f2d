/*
 * Puts RAW development settings back to their defaults and tells whether two sets count as equal,
 * with both comparisons resting on one function.
 */
#include "platform/params/vtlrawparams.h"

void resetRawParams(VTLRAWParams &params) {
  // A default-built object carries the initial values from the struct, so profile goes back to 1
  // and temperature to 6500.
  params = VTLRAWParams();
}

void resetRawParams(const std::shared_ptr<VTLRAWParams> &params) {
  if (params)
    resetRawParams(*params);
}

bool rawParamsEqual(const VTLRAWParams &a, const VTLRAWParams &b) {
  if (a.customSettings != b.customSettings || a.lensCorrection != b.lensCorrection || a.blacks != b.blacks ||
      a.exposureOn != b.exposureOn || a.exposure != b.exposure || a.highlightsOn != b.highlightsOn ||
      a.highlights != b.highlights || a.highlightRange != b.highlightRange ||
      a.fillLightOn != b.fillLightOn || a.fillLight != b.fillLight || a.fillRange != b.fillRange ||
      a.contrast != b.contrast || a.sharpen != b.sharpen || a.whiteBalanceOn != b.whiteBalanceOn ||
      a.whiteBalance != b.whiteBalance || a.profile != b.profile || a.editorSettings != b.editorSettings)
    return false;
  // The modes already match here, so testing one side covers both; in mode 0, temperatures 5000
  // and 6500 still compare equal.
  if (a.whiteBalance == 128 && (a.customWb1 != b.customWb1 || a.customWb2 != b.customWb2))
    return false;
  if (a.whiteBalance == 129 && (a.tint != b.tint || a.temperature != b.temperature))
    return false;
  return true;
}

bool rawParamsDiffer(const VTLRAWParams &a, const VTLRAWParams &b) {
  return !rawParamsEqual(a, b);
}
