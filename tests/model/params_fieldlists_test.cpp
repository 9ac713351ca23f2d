// Every list the parameter table places a field in takes that field: the export, the usage summary, the
// strength slider and the face check.

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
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

namespace {

// Every group switch, every switch and every finishing switch on: each value reaches its lists.
VTLParams everythingOn() {
  VTLParams p = defaultParams();
  for (const ParamField &field : paramFields()) {
    if (field.role != ParamRole::Value)
      field.setOn(p, true);
  }
  return p;
}

// A value of the field within its range, other than the given one.
ParamValue otherValue(const ParamField &field, const VTLParams &p) {
  const ParamValue value = field.value(p);
  if (const bool *flag = std::get_if<bool>(&value))
    return !*flag;
  if (const int *number = std::get_if<int>(&value))
    return *number == static_cast<int>(field.maximum) ? static_cast<int>(field.minimum)
                                                      : static_cast<int>(field.maximum);
  if (const float *real = std::get_if<float>(&value))
    return *real == static_cast<float>(field.maximum) ? static_cast<float>(field.minimum)
                                                      : static_cast<float>(field.maximum);
  if (const std::uint32_t *colour = std::get_if<std::uint32_t>(&value))
    return *colour ^ 0x00FF00FFu;
  const LutKey some = guidFromHex("0102030405060708090a0b0c0d0e0f10");
  return std::get<LutKey>(value) == some ? LutKey() : some;
}

QVTLParams layeredSet() {
  QVTLParams set(4);
  for (int layer = 0; layer < set.count(); ++layer) {
    set.block(layer) = everythingOn();
    set.mask(layer).type = 1;
  }
  return set;
}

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

// The layers whose lines hold the field: layer 0 for the set-wide sections, the first layer for the
// layers' own lines.
std::vector<int> exportedLayers(const ParamField &field) {
  const ExportPlace &place = field.exported;
  std::vector<int> layers;
  if (place.noise >= 0 || place.face >= 0 || place.newer >= 0)
    layers.push_back(0);
  if (place.layer >= 0)
    layers.push_back(1);
  return layers;
}

TEST(ParamFieldLists, EveryExportedFieldChangesItsOwnLine) {
  for (const bool csharp : {false, true}) {
    for (const ParamField &field : paramFields()) {
      for (const int layer : exportedLayers(field)) {
        const QVTLParams base = layeredSet();
        QVTLParams changed = base;
        field.setValue(changed.block(layer), otherValue(field, base.block(layer)));
        const QStringList lines =
            changedLines(exportPresetToApiV7(base, csharp), exportPresetToApiV7(changed, csharp));
        const QString key = QLatin1String(field.exported.key);
        const bool ownLine =
            std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(key); });
        EXPECT_TRUE(ownLine) << field.name << " of layer " << layer << (csharp ? " in C#" : " in C++");
      }
    }
  }
}

TEST(ParamFieldLists, ExportPlacesAreDistinctInEverySection) {
  for (int ExportPlace::*section :
       {&ExportPlace::noise, &ExportPlace::face, &ExportPlace::newer, &ExportPlace::layer}) {
    std::set<int> places;
    for (const ParamField &field : paramFields()) {
      const int place = field.exported.*section;
      if (place >= 0) {
        EXPECT_TRUE(places.insert(place).second) << field.name;
      }
    }
  }
  for (const ParamField &field : paramFields()) {
    if (field.exported.form == ExportForm::Choice) {
      EXPECT_FALSE(field.exported.choices.empty()) << field.name;
    }
    if (field.exported.form == ExportForm::LevelWhenOn || field.exported.form == ExportForm::LookKey) {
      EXPECT_NE(field.onSwitch, nullptr) << field.name;
    }
  }
}

std::vector<std::string> summaryFields(const QVTLParams &set) {
  const std::string line = parameterUsageSummary(set, false, 0, false);
  std::vector<std::string> parts;
  std::string current;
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
            if constexpr (std::is_arithmetic_v<Type>) {
              low.block(0).*member = static_cast<Type>(field.minimum);
              high.block(0).*member = static_cast<Type>(field.maximum);
            }
          },
          field.member);
    } else {
      field.setValue(high.block(0), otherValue(field, base.block(0)));
    }
    const auto before = summaryFields(low);
    const auto after = summaryFields(high);
    const auto slot = static_cast<std::size_t>(field.usage.slot);
    EXPECT_NE(before[slot], after[slot]) << field.name;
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
      EXPECT_TRUE(field.sameIn(up, base) && field.sameIn(down, base)) << field.name;
      break;
    case StrengthScaling::TowardMaximum:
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
  ASSERT_FALSE(hasFaceFeatures(none));
  for (const ParamField &field : paramFields()) {
    if (!field.faceFeature)
      continue;
    ASSERT_NE(field.onSwitch, nullptr) << field.name;
    VTLParams p = none;
    field.setValue(p, ParamValue(50));
    p.*field.onSwitch = true;
    EXPECT_TRUE(hasFaceFeatures(p)) << field.name;
    const ParamField &own = paramField(field.onSwitch);
    if (own.group) {
      p.*own.group = false;
      EXPECT_FALSE(hasActiveFaceFeatures(p)) << field.name;
      p.*own.group = true;
    }
    EXPECT_TRUE(hasActiveFaceFeatures(p)) << field.name;
  }
}

TEST(ParamFieldLists, EveryFeatureBeyondTheInterfaceMakesTheExportWarn) {
  VTLParams off = defaultParams();
  for (const ParamField &field : paramFields()) {
    if (field.beyondApi)
      field.setOn(off, false);
  }
  VTLParams copy;
  ASSERT_TRUE(groupMaskedCopy(copy, off));
  for (const ParamField &field : paramFields()) {
    if (!field.beyondApi)
      continue;
    VTLParams p = off;
    field.setOn(p, true);
    if (field.group)
      p.*field.group = true;
    EXPECT_FALSE(groupMaskedCopy(copy, p)) << field.name;
  }
}

} // namespace
