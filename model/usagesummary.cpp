/*
 * Builds one line of text from layer 0 of a parameter set and a few facts about the set, closing
 * each entry with a bar. parameterUsageSummary hands the fields that have a usage slot to
 * SummaryLine, which picks the wording by the field's usage form and appends it. Strengths go
 * through strengthBucket, so the line carries a coarse band instead of the number.
 */
#include "model/usagesummary.h"

#include <vector>

#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"

namespace {

class SummaryLine {
public:
  void field(const ParamField &field, const VTLParams &p) {
    switch (field.usage.form) {
    case UsageForm::Band:
      band(field, p);
      break;
    case UsageForm::Number:
      add(std::to_string(static_cast<int>(field.number(p))));
      break;
    // 0 is taken by off, so a mode is written one higher: mode 0 switched on reads 1, mode 2 reads
    // 3.
    case UsageForm::ModeWhenOn:
      // By the field's own switch alone, whatever its group.
      add(std::to_string(p.*field.onSwitch ? static_cast<int>(field.number(p)) + 1 : 0));
      break;
    case UsageForm::Look: {
      const LutKey &key = p.*std::get<LutKey VTLParams::*>(field.member);
      add(field.switchedOn(p) ? guidToHex(key) : std::string("off"));
      break;
    }
    }
  }
  void flag(bool on) { add(on ? "on" : "off"); }
  void add(const std::string &field) {
    m_text += field;
    m_text += '|';
  }
  const std::string &text() const { return m_text; }

private:
  void band(const ParamField &field, const VTLParams &p);

  std::string m_text;
};

// A band while the field's switch takes effect; a field that is its own switch counts above 0 under its
// group.
void SummaryLine::band(const ParamField &field, const VTLParams &p) {
  const double number = field.number(p);
  const bool enabled = field.onSwitch ? field.switchedOn(p) : number > 0 && (!field.group || p.*field.group);
  // A field counted by range is measured from its minimum: in a range of -50 to 50, a value of 0
  // counts as 50 of 100 and reads 33-66, while -50 counts as 0 and reads off.
  const auto value = static_cast<float>(field.usage.byRange ? number - field.minimum : number);
  const float maximum = field.usage.byRange ? static_cast<float>(field.maximum - field.minimum) : 100.0f;
  add(strengthBucket(value, enabled, maximum));
}

} // namespace

std::string strengthBucket(float value, bool enabled, float maximum) {
  if (value == 0.0f || !enabled)
    return "off";
  // The limits are strict: 33 of 100 is not below 0.33 and reads 33-66, and a value above the
  // maximum still reads 100.
  const float ratio = value / maximum;
  if (ratio < 0.33f)
    return "1-32";
  if (ratio < 0.67f)
    return "33-66";
  if (ratio < 1.0f)
    return "67-99";
  return "100";
}

std::string parameterUsageSummary(const QVTLParams &params, bool storedPreset, int uid, bool cropped) {
  // Gathered once, on the first call, and kept as pointers, so the table's entries must stay where
  // they are.
  static const std::vector<const ParamField *> fields =
      paramFieldsBy([](const ParamField &f) { return f.usage.slot; });
  const VTLParams &p = params.block(0);
  SummaryLine line;
  line.add("file");
  if (!storedPreset)
    line.add("0");
  else
    line.add(uid == 0 ? std::string("1") : std::to_string(uid));
  for (const ParamField *field : fields)
    line.field(*field, p);
  line.flag(cropped);
  line.flag(params.isFinishingEnabled());
  line.flag(params.isGradFilterEnabled());
  return line.text();
}
