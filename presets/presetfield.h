#pragma once

#include <cstdint>

#include <QList>
#include <QString>

#include "platform/params/layermask.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"

// How a value is spelled inside "correction" and the layer elements of a preset.
enum class PresetXmlForm {
  Bool,    // "true" / "false"
  Int,     // signed decimal
  Colour,  // unsigned decimal, a 32-bit colour
  Percent, // a real stored as value x 100, truncated
  Real,    // a real with six significant digits, more where six would not read back
  Mode,    // a mode number stored as value + 1
  LutKey,  // 32 hexadecimal digits
};

// One key of "correction" or of a layer element: its text form, the field it carries, and the range the
// value is held to when it is read from a file.
struct PresetField {
  const char *key = nullptr;
  PresetXmlForm form = PresetXmlForm::Int;
  bool VTLParams::*boolMember = nullptr;
  int VTLParams::*intMember = nullptr;
  float VTLParams::*floatMember = nullptr;
  std::uint32_t VTLParams::*colourMember = nullptr;
  LutKey VTLParams::*keyMember = nullptr;
  bool LayerMask::*maskBoolMember = nullptr;
  int LayerMask::*maskIntMember = nullptr;
  float LayerMask::*maskFloatMember = nullptr;
  // The set-wide graduated-filter switch rather than a field of the layer.
  bool gradFilterSwitch = false;
  double minimum = 0.0;
  double maximum = 0.0;

  // Converts the text by the key's form, holds it to the key's range and stores it in the layer's
  // record, its mask or the set's graduated-filter switch.
  void read(const QString &text, VTLParams &block, LayerMask &mask, bool &gradFilter) const;
  QString write(const VTLParams &block, const LayerMask &mask, bool gradFilter) const;
};

// Keys of "correction" in writing order.
const QList<PresetField> &correctionFields();
// Keys of "correctionLayer1" to "correctionLayer3" in writing order.
const QList<PresetField> &layerFields();

// The text forms shared by every writer of the element.
QString presetXmlBool(bool value);
QString presetXmlPercent(float value);
QString presetXmlReal(float value);

// Holds a read value to a range; a value that is not a number becomes the nearest bound to zero.
int clampToRange(long long value, double minimum, double maximum);
float clampToRange(float value, double minimum, double maximum);

// A radial mask read from a file keeps a size the mask renderer can draw: no zero extent, and no
// sliver narrower than the graduated-filter panel can make.
void limitRadialMaskSize(LayerMask &mask);
