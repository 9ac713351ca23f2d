#pragma once

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"

// What a field is to the rules that walk the record.
enum class ParamRole {
  // A level, amount, mode, colour or look key.
  Value,
  // Turns a feature on: true, or for red-eye removal the value 1. A switch under a group takes effect
  // only while its group switch is on too.
  Switch,
  // The group switch of a tool panel.
  Group,
};

// How a value is spelled in a preset file.
enum class PresetXmlForm {
  NotStored, // preset files do not keep the field
  Bool,      // "true" / "false"
  Int,       // signed decimal
  Colour,    // unsigned decimal, a 32-bit colour
  Percent,   // a real stored as value x 100, truncated
  Real,      // a real with six significant digits, more where six would not read back
  Mode,      // a mode number stored as value + 1
  LutKey,    // 32 hexadecimal digits
};

// How the older layout of preset files (layout 2) spells a value where it differs from the current one.
enum class OlderXmlForm {
  Same,         // as the field's own form
  Hundredths,   // a whole number written as a real, value / 100
  PercentToOne, // a real stored as value x 100, truncated, and at most 100
};

// Where a field stands in preset files: its place in each element's writing order, -1 where the element
// does not keep it.
struct PresetPlaces {
  int correction = -1; // "correction"
  int layer = -1;      // "correctionLayer1" to "correctionLayer3"
  int older = -1;      // "correction" of the older layout
  // A name of the field in older files, read while the current name has not been met.
  const char *formerKey = nullptr;
  // The key the older layout writes in place of the field's name.
  const char *olderKey = nullptr;
  OlderXmlForm olderForm = OlderXmlForm::Same;
};

// How the strength slider moves a field.
enum class StrengthScaling {
  None,
  // Toward the maximum of its range above the bias point, toward 0 below it.
  TowardMaximum,
  // Within its range: toward the maximum above the bias point, toward the minimum below it.
  WithinRange,
  // The same the other way round.
  WithinRangeReversed,
};

// How the usage summary reports a field.
enum class UsageForm {
  Band,       // the strength band of the value while its switch takes effect
  Number,     // the value as it is
  ModeWhenOn, // the value plus 1 while its own switch is on, else 0
  Look,       // the look key while its switch takes effect, else "off"
};

struct UsagePlace {
  // The place in the summary line, -1 for a field it does not report.
  int slot = -1;
  UsageForm form = UsageForm::Band;
  // The name the usage record knows the field by, which parameterMaximum takes.
  const char *key = nullptr;
  // Banded by the share of its range above the minimum; otherwise by the share of 100.
  bool byRange = false;
};

// The versions of the engine's programming interface that the export writes.
enum class ApiVersion {
  Seven, // "[API v.7.x with 8.0 additions]", in C++ and C#
  Six,   // "[API v.6.1]"
};

// The sections of the export, in the order both versions write them.
enum class ExportSection {
  Core,    // "core."
  Noise,   // "nr."
  Opacity, // without a prefix
  RedEye,  // "re."
  Face,    // "fb."
  Newer,   // "v3."
  Layer,   // each layer's own lines
};

// How the export writes a field's value. "While on" is while the field's own switch is on; a field without
// one is always on. Reals are written "%4.2f", a whole number as hundredths.
enum class ExportForm {
  // "true" or "false": the switch, while on.
  Bool,
  // "true" for a value above 0.
  Positive,
  Int,
  // The field's default whatever its value: the interface takes no other.
  Fixed,
  // 0: the interface has the key but not the feature.
  Zero,
  // The value while on, else 0.
  LevelWhenOn,
  // The level on a scale of 255 (six significant digits) while on, else 0.
  EightBitWhenOn,
  // A real times 100, truncated.
  Hundredfold,
  Real,
  // The real while on, else "0.0".
  RealWhenOn,
  // The real as a float literal ("f" after it).
  FloatLiteral,
  // The float literal while on, else "0.0f".
  FloatLiteralWhenOn,
  // The name of the value among the line's choices.
  Choice,
  // The choice while on, else the first name.
  ChoiceWhenOn,
  // The look key's guid line, zeros while off.
  LookKey,
  // Whether the engine's dynamic range step runs in the mode the value names.
  DynamicRange,
};

// The names of an enumeration's values, in value order.
struct ExportChoices {
  ExportChoices() = default;
  ExportChoices(std::vector<const char *> valueNames, const char *csharpQualifier = "",
                std::vector<const char *> csharpValueNames = {}, bool outsideAsNumber = false)
      : names(std::move(valueNames)), qualifier(csharpQualifier), csharpNames(std::move(csharpValueNames)),
        numberOutside(outsideAsNumber) {}

  std::vector<const char *> names;
  // C# writes a name after this qualifier...
  const char *qualifier = "";
  // ...or, where these are given, as these names.
  std::vector<const char *> csharpNames;
  // A value outside the names is written as its number (after the qualifier); otherwise as the last name.
  bool numberOutside = false;
};

// One line of the export that writes the field.
struct ExportLine {
  ApiVersion version = ApiVersion::Seven;
  ExportSection section = ExportSection::Core;
  // The line's place among the section's lines.
  int place = -1;
  // The name under the section's prefix.
  const char *key = nullptr;
  ExportForm form = ExportForm::Int;
  ExportChoices choices;
};

// How the comparison of two records takes a field.
enum class Comparison {
  Plain,   // as it is, a grouped switch as it takes effect
  OwnRule, // by a rule of its own
  Never,   // not at all
};

using ParamMember = std::variant<bool VTLParams::*, int VTLParams::*, float VTLParams::*,
                                 std::uint32_t VTLParams::*, LutKey VTLParams::*>;
using ParamValue = std::variant<bool, int, float, std::uint32_t, LutKey>;

// One field of VTLParams with what every user of the record needs to know of it.
struct ParamField {
  // The member's name, which is also its key in preset files.
  const char *name = nullptr;
  ParamMember member;
  ParamRole role = ParamRole::Value;
  PresetXmlForm form = PresetXmlForm::NotStored;
  // The tool panel's group switch that gates the field, where it has one: the grouped feature switches,
  // the quick-correct deltas and the finishing adjustments. Other values count whatever their panel.
  bool VTLParams::*group = nullptr;
  // The range of the field's control, to which a value read from a preset file is held; 0 to 0 for a
  // field without one (switches, colours, look keys, selectors the engine takes as they come).
  double minimum = 0.0;
  double maximum = 0.0;
  // The top of the whole photo's control where it offers less than the layers do (the built-in looks'
  // strengths); 0 where it offers the range.
  double wholePhotoMaximum = 0.0;
  // What setDefaultParams writes; for a group switch, what it derives from the other defaults.
  ParamValue defaultValue;
  // The switch that turns the value on, where it has one of its own (TCC's is TCCOn).
  bool VTLParams::*onSwitch = nullptr;
  PresetPlaces file;
  StrengthScaling scaling = StrengthScaling::None;
  UsagePlace usage;
  // Every line of the export that writes the field.
  std::vector<ExportLine> exported;
  Comparison comparison = Comparison::Plain;
  // How the engine's record, which decides whether a correction can be reused, takes the field.
  Comparison engineComparison = Comparison::Plain;
  // Read only by the steps from the output looks on (the output looks, the colour deltas and the finishing
  // steps), which a later correction can rerun from the picture kept before them.
  bool finalStep = false;
  // A switch of the engine's core correction: with one on, the core correction runs.
  bool coreSwitch = false;
  // A face or makeup level: with its switch on and above 0 the engine looks for faces.
  bool faceFeature = false;
  // A switch of a feature the engine's programming interface lacks.
  bool beyondApi = false;

  bool hasRange() const { return minimum < maximum; }
  bool stored() const { return form != PresetXmlForm::NotStored; }

  ParamValue value(const VTLParams &params) const;
  void setValue(VTLParams &params, const ParamValue &value) const;
  // Zero, false or no key.
  void clear(VTLParams &params) const;
  bool sameIn(const VTLParams &a, const VTLParams &b) const;

  // For a switch or a group switch: whether it is on, and setting it (red-eye removal to 1 or 0).
  bool isOn(const VTLParams &params) const;
  void setOn(VTLParams &params, bool on) const;
  // A switch that is on, under a group switch that is on where it has one.
  bool takesEffect(const VTLParams &params) const;
  // The field's own switch takes effect; true for a field without one.
  bool switchedOn(const VTLParams &params) const;
  // The value as a number (0 for a colour or look key).
  double number(const VTLParams &params) const;
};

// Every field of VTLParams once, in the record's order. The tool panels take their sliders' ranges and
// double-click defaults from it; the preset files, the comparisons, the engine mapping and the strength
// slider take keys, ranges, groups and defaults from it.
const std::vector<ParamField> &paramFields();

// The row of a member of VTLParams (every member has one).
const ParamField &paramField(const ParamMember &member);
// The rows that the test keeps, in the table's order.
std::vector<const ParamField *> paramFieldsWhere(bool (*keep)(const ParamField &));
// The rows that have a place in a list (a place of 0 or more), ordered by it.
std::vector<const ParamField *> paramFieldsBy(int (*place)(const ParamField &));

// The place of the set-wide graduated-filter switch among the keys of "correction".
constexpr int kGradFilterCorrectionPlace = 98;
