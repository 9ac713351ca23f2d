// Every list the parameter table places a field in takes that field: the export, the usage summary, the
// strength slider and the face check.

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

#include "model/apiexport.h"
#include "model/qvtlparams.h"
#include "model/uberparams.h"
#include "model/usagesummary.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/paramoperations.h"
#include "tests/support/paramchanges.h"

namespace {

// Switches everything on in all four layers and gives each one a mask. Otherwise a line could be
// written as zero, or its layer as disabled, and a changed field would leave no trace in the text.
QVTLParams layeredSet() {
  QVTLParams set(4);
  for (int layer = 0; layer < set.count(); ++layer) {
    set.block(layer) = everythingOn();
    set.mask(layer).type = 1;
  }
  return set;
}

// Compares line by line at equal positions, so one inserted line makes those after it count as
// changed too. Where the new text is shorter, an empty string stands for the line that has gone.
QStringList changedLines(const QString &before, const QString &after) {
  const QStringList a = before.split(QLatin1Char('\n'));
  const QStringList b = after.split(QLatin1Char('\n'));
  QStringList changed;
  for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i] != b[i])
      changed << (i < b.size() ? b[i] : QString());
  }
  return changed;
}

// The text a line is written in: the 7.x text in C++ or C#, or the 6.1 text of layer 0.
struct ExportText {
  const char *name;
  ApiVersion version;
  bool csharp;
};
constexpr ExportText kTexts[] = {
    {"7.x in C++", ApiVersion::Seven, false},
    {"7.x in C#", ApiVersion::Seven, true},
    {"6.1", ApiVersion::Six, false},
};

// The csharp flag has no effect for 6.1, which has a single form and covers layer 0 only.
QString exportText(const ExportText &text, const QVTLParams &set) {
  return text.version == ApiVersion::Six ? exportPresetToApiV6(set.block(0))
                                         : exportPresetToApiV7(set, text.csharp);
}

// The line's name: its section's prefix and its key, with "=" or, for a look key, its guid line.
QString lineName(const ExportText &text, const ExportLine &line) {
  const QString key = QLatin1String(line.key);
  // These lines carry no prefix, so the opacity is searched for as "iOpacity=" in C++ and C#
  // alike.
  if (text.version == ApiVersion::Six || line.section == ExportSection::Opacity)
    return key + QLatin1Char('=');
  // Indexed by the numeric value of ExportSection, so the order must match that enumeration and a
  // new section needs its entry at the same position. For a layer the parts join as "param." +
  // "layer" + "[0]." + "iFinishTemp" + "=".
  static const char *const sections[] = {"core.", "nr.", "", "re.", "fb.", "v3.", "layer"};
  QString name = text.csharp ? QStringLiteral("Vtl.m_Param.") : QStringLiteral("param.");
  name += QLatin1String(sections[static_cast<int>(line.section)]);
  if (line.section == ExportSection::Layer)
    name += text.csharp ? QStringLiteral("0.") : QStringLiteral("[0].");
  name += key;
  // A look key's line ends differently in the two languages, with a comma after .guid in C++ and "
  // = " in C#, so the name stops at .guid, which both share.
  return name + (line.form == ExportForm::LookKey ? QStringLiteral(".guid") : QStringLiteral("="));
}

// A line whose text does not follow the field's value: a fixed value, or the one name of a choice.
bool followsValue(const ExportLine &line) {
  // True means that another value must change the line. A choice with two names passes, one with a
  // single name does not.
  if (line.form == ExportForm::Fixed || line.form == ExportForm::Zero)
    return false;
  const bool choice = line.form == ExportForm::Choice || line.form == ExportForm::ChoiceWhenOn;
  return !choice || line.choices.names.size() > 1;
}

TEST(ParamFieldLists, EveryExportLineStandsInItsTextAndFollowsItsField) {
  const QVTLParams base = layeredSet();
  for (const ExportText &text : kTexts) {
    const QString before = exportText(text, base);
    for (const ParamField &field : paramFields()) {
      for (const ExportLine &line : field.exported) {
        if (line.version != text.version)
          continue;
        const QString name = lineName(text, line);
        // A count of 1 rules out both a missing line and a second one with the same name. The "="
        // at the end of most names keeps a key from matching a longer key that begins alike.
        EXPECT_EQ(before.count(name), 1) << field.name << " " << name.toStdString() << " in " << text.name;
        if (!followsValue(line))
          continue;
        // The set-wide sections are layer 0's, the layers' own lines begin with the first layer's.
        const int layer = line.section == ExportSection::Layer ? 1 : 0;
        QVTLParams changed = base;
        // Exactly one field of one layer differs from the base, so any changed line is an effect
        // of this field.
        field.setValue(changed.block(layer), otherValue(field, base.block(layer)));
        const QStringList lines = changedLines(before, exportText(text, changed));
        // Other lines may change along with it. It is enough that the field's own line is among
        // them.
        const bool ownLine =
            std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(name); });
        EXPECT_TRUE(ownLine) << field.name << " in " << text.name;
      }
    }
  }
}

TEST(ParamFieldLists, ExportLinesHaveDistinctPlacesAndWhatTheirFormsNeed) {
  std::set<std::tuple<ApiVersion, ExportSection, int>> places;
  for (const ParamField &field : paramFields()) {
    for (const ExportLine &line : field.exported) {
      EXPECT_GE(line.place, 0) << field.name;
      // The same place may be used again in another version or section. Only the three together
      // must be unique, as two lines can't hold one position.
      EXPECT_TRUE(places.insert({line.version, line.section, line.place}).second) << field.name;
      switch (line.form) {
      case ExportForm::Choice:
      case ExportForm::ChoiceWhenOn:
        EXPECT_FALSE(line.choices.names.empty()) << field.name;
        // The C# names may be left out altogether, but a partial list would leave some values
        // without a counterpart.
        EXPECT_TRUE(line.choices.csharpNames.empty() ||
                    line.choices.csharpNames.size() == line.choices.names.size())
            << field.name;
        break;
      case ExportForm::LookKey:
        // The variant's active type is checked because a look key line needs a field that holds a
        // LutKey.
        EXPECT_TRUE(std::holds_alternative<LutKey VTLParams::*>(field.member)) << field.name;
        break;
      default:
        break;
      }
      // What these forms write depends on a switch, so the field must name one in onSwitch.
      const bool gated = line.form == ExportForm::LevelWhenOn || line.form == ExportForm::EightBitWhenOn ||
                         line.form == ExportForm::RealWhenOn || line.form == ExportForm::FloatLiteralWhenOn ||
                         line.form == ExportForm::ChoiceWhenOn || line.form == ExportForm::LookKey;
      if (gated) {
        EXPECT_NE(field.onSwitch, nullptr) << field.name;
      }
    }
  }
}

TEST(ParamFieldLists, EveryCoreSwitchAloneEnablesTheCoreSection) {
  // With all core switches off, each pass below turns on one of them in a fresh copy, so the
  // section can be enabled only by that field.
  const VTLParams off = switchedOff(defaultParams(), [](const ParamField &f) { return f.coreSwitch; });
  const auto enabled = [](const VTLParams &p) {
    return exportPresetToApiV7(QVTLParams(p), false).contains(QLatin1String("param.core.bEnabled=true;"));
  };
  // If the section were already enabled here, the loop below would prove nothing.
  ASSERT_FALSE(enabled(off));
  for (const ParamField &field : paramFields()) {
    if (!field.coreSwitch)
      continue;
    VTLParams p = switchedOn(off, field);
    EXPECT_TRUE(enabled(p)) << field.name;
    if (field.group) {
      // The field's own switch stays on, so this shows that an off group overrules it.
      p.*field.group = false;
      EXPECT_FALSE(enabled(p)) << field.name;
    }
  }
}

std::vector<std::string> summaryFields(const QVTLParams &set) {
  const std::string line = parameterUsageSummary(set, false, 0, false);
  std::vector<std::string> parts;
  std::string current;
  // A part is stored only when its closing bar arrives, so "file|preset|a|b|" gives four parts and
  // the return keeps a and b. Text after the last bar is dropped, and the line needs at least two
  // bars for begin() + 2 to be valid.
  for (char c : line) {
    if (c == '|') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Past "file" and the preset part.
  return std::vector<std::string>(parts.begin() + 2, parts.end());
}

TEST(ParamFieldLists, EveryReportedFieldHasItsOwnPlaceInTheSummary) {
  std::set<int> slots;
  for (const ParamField &field : paramFields()) {
    if (field.usage.slot >= 0) {
      EXPECT_TRUE(slots.insert(field.usage.slot).second) << field.name;
    }
  }
  // The places run from 0 without a gap, followed by the three flags of the set.
  ASSERT_FALSE(slots.empty());
  // As the slots are distinct, the highest one plus 1 equals their count only without a gap: slots
  // 0, 1 and 3 would give 4 against a count of 3.
  EXPECT_EQ(*slots.rbegin() + 1, static_cast<int>(slots.size()));
  const QVTLParams base = layeredSet();
  EXPECT_EQ(summaryFields(base).size(), slots.size() + 3);

  for (const ParamField &field : paramFields()) {
    if (field.usage.slot < 0)
      continue;
    // From the bottom of the range to its top: a band from "off" to "100", a number or key to another.
    QVTLParams low = base;
    QVTLParams high = base;
    if (field.hasRange()) {
      std::visit(
          [&](auto member) {
            using Type = std::decay_t<decltype(low.block(0).*member)>;
            // The lambda is compiled for each member type in the variant, and this test keeps the
            // cast away from types such as LutKey. A field with a range but no arithmetic type
            // would leave both sets equal and fail the check below.
            if constexpr (std::is_arithmetic_v<Type>) {
              low.block(0).*member = static_cast<Type>(field.minimum);
              high.block(0).*member = static_cast<Type>(field.maximum);
            }
          },
          field.member);
    } else {
      // Without a range only one side changes, and low keeps the base value.
      field.setValue(high.block(0), otherValue(field, base.block(0)));
    }
    const auto before = summaryFields(low);
    const auto after = summaryFields(high);
    const auto slot = static_cast<std::size_t>(field.usage.slot);
    EXPECT_NE(before[slot], after[slot]) << field.name;
    // Covers the three flags at the end as well, so a field can't disturb them unnoticed.
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (i != slot) {
        EXPECT_EQ(before[i], after[i]) << field.name << " moved place " << i;
      }
    }
  }
}

TEST(ParamFieldLists, TheSliderMovesExactlyTheScaledFields) {
  VTLParams base = everythingOn();
  // Automatic strength off: the slider switches it off while it moves.
  base.ASSOn = false;
  for (const ParamField &field : paramFields()) {
    // Puts each int or float that has a range at its middle, which leaves the slider room both
    // ways. A range of 0 to 100 starts at 50, and for an int the cast cuts 12.5 to 12.
    std::visit(
        [&](auto member) {
          using Type = std::decay_t<decltype(base.*member)>;
          if constexpr (std::is_same_v<Type, int> || std::is_same_v<Type, float>) {
            if (field.hasRange())
              base.*member = static_cast<Type>((field.minimum + field.maximum) / 2.0);
          }
        },
        field.member);
  }
  UberParams top(base);
  top.uberStrength = 200;
  UberParams bottom(base);
  bottom.uberStrength = 0;
  const VTLParams up = scaleByUberStrength(top);
  const VTLParams down = scaleByUberStrength(bottom);
  for (const ParamField &field : paramFields()) {
    switch (field.scaling) {
    case StrengthScaling::None:
      // Checked in both directions, because a field that moves only one way would otherwise be
      // missed.
      EXPECT_TRUE(field.sameIn(up, base) && field.sameIn(down, base)) << field.name;
      break;
    case StrengthScaling::TowardMaximum:
      // This kind differs from WithinRange at the bottom end: for a range of 10 to 50 it goes down
      // to 0, while WithinRange stops at 10.
      EXPECT_DOUBLE_EQ(field.number(up), field.maximum) << field.name;
      EXPECT_DOUBLE_EQ(field.number(down), 0.0) << field.name;
      break;
    case StrengthScaling::WithinRange:
      EXPECT_DOUBLE_EQ(field.number(up), field.maximum) << field.name;
      EXPECT_DOUBLE_EQ(field.number(down), field.minimum) << field.name;
      break;
    case StrengthScaling::WithinRangeReversed:
      EXPECT_DOUBLE_EQ(field.number(up), field.minimum) << field.name;
      EXPECT_DOUBLE_EQ(field.number(down), field.maximum) << field.name;
      break;
    }
  }
}

TEST(ParamFieldLists, EveryFaceFeatureAloneAsksForFaces) {
  VTLParams none = defaultParams();
  for (const ParamField &field : paramFields()) {
    if (field.faceFeature)
      field.setValue(none, ParamValue(0));
  }
  // The baseline must have no face feature, or a feature switched on alone below could not be told
  // from one that was left over.
  ASSERT_FALSE(hasFaceFeatures(none));
  for (const ParamField &field : paramFields()) {
    if (!field.faceFeature)
      continue;
    ASSERT_NE(field.onSwitch, nullptr) << field.name;
    VTLParams p = none;
    // Value and switch are both set, so that neither a zero amount nor an off switch can hide the
    // feature.
    field.setValue(p, ParamValue(50));
    p.*field.onSwitch = true;
    EXPECT_TRUE(hasFaceFeatures(p)) << field.name;
    // The group is taken from the table entry of the switch, which may be another field than the
    // one under test.
    const ParamField &own = paramField(field.onSwitch);
    if (own.group) {
      p.*own.group = false;
      // With the group off the feature is still stored but must not count as active. The group is
      // restored before the last check.
      EXPECT_FALSE(hasActiveFaceFeatures(p)) << field.name;
      p.*own.group = true;
    }
    EXPECT_TRUE(hasActiveFaceFeatures(p)) << field.name;
  }
}

TEST(ParamFieldLists, EveryFeatureBeyondTheInterfaceMakesTheExportWarn) {
  const VTLParams off = switchedOff(defaultParams(), [](const ParamField &f) { return f.beyondApi; });
  VTLParams copy;
  // The return value is what counts: true while no feature beyond the interface is on, false as
  // soon as one is. The copy itself is not examined, so one record can serve all passes.
  ASSERT_TRUE(groupMaskedCopy(copy, off));
  for (const ParamField &field : paramFields()) {
    if (!field.beyondApi)
      continue;
    EXPECT_FALSE(groupMaskedCopy(copy, switchedOn(off, field))) << field.name;
  }
}

} // namespace
