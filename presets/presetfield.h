#pragma once

#include <QList>
#include <QString>

#include "platform/params/layermask.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"

// One key of "correction" or of a layer element: a field of the layer's record, whose key, text form and
// range are the parameter table's; a field of the layer's mask; or the set-wide graduated-filter switch.
struct PresetField {
  const char *key = nullptr;
  PresetXmlForm form = PresetXmlForm::Int;
  // The field of the layer's record; none for a mask field and the graduated-filter switch.
  const ParamField *param = nullptr;
  bool LayerMask::*maskBoolMember = nullptr;
  int LayerMask::*maskIntMember = nullptr;
  float LayerMask::*maskFloatMember = nullptr;
  bool gradFilterSwitch = false;
  double minimum = 0.0;
  double maximum = 0.0;

  // The key of a field of the layer's record.
  static PresetField of(const ParamField &param);

  // A group switch, the graduated-filter switch among them: a "correction" that stores one derives none.
  bool isGroupSwitch() const;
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
