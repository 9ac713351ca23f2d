/*
 * Holds the tables of parameter and mask rows against the structs they describe. The helpers turn
 * a row's pointer to member into a byte range, a number or a changed value, and the tests loop
 * over the tables with them, so a new row is checked without a test of its own. The first tests
 * compare layout and preset places, the next ones types, ranges and defaults. The rest change one
 * field at a time through its row and look at what isGroupActive, paramsEqual or the row's own
 * accessors then report.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/params/lutkey.h"
#include "platform/params/maskfield.h"
#include "platform/params/paramfield.h"
#include "platform/params/paramoperations.h"
#include "platform/params/vtlparams.h"

namespace {

struct Placement {
  std::size_t offset;
  std::size_t size;
  std::size_t alignment;
};

// The member type differs from row to row, so the visitor applies the pointer to member to a real
// object and subtracts addresses to get the offset.
Placement placement(const ParamField &field) {
  return std::visit(
      [](auto member) {
        // One object for each member type the lambda is instantiated with; only addresses inside
        // it are used, not its values.
        static const VTLParams record;
        using Type = std::decay_t<decltype(record.*member)>;
        const auto *base = reinterpret_cast<const char *>(&record);
        const auto *at = reinterpret_cast<const char *>(&(record.*member));
        return Placement{static_cast<std::size_t>(at - base), sizeof(Type), alignof(Type)};
      },
      field.member);
}

std::size_t alignUp(std::size_t offset, std::size_t alignment) {
  // Integer division drops the remainder: offset 5 with alignment 4 gives 8 / 4 * 4 = 8, and
  // offset 8 gives 11 / 4 * 4 = 8, so an aligned offset stays put.
  return (offset + alignment - 1) / alignment * alignment;
}

template <typename T> bool holds(const ParamField &field) {
  return std::holds_alternative<T VTLParams::*>(field.member);
}

// Bools, colours and keys come out as 0, so the result means something only for int and float
// rows.
double numeric(const ParamValue &value) {
  if (const int *number = std::get_if<int>(&value))
    return *number;
  if (const float *real = std::get_if<float>(&value))
    return static_cast<double>(*real);
  return 0.0;
}

// A value of the field's type other than the given one.
ParamValue otherValue(const ParamValue &value) {
  if (const bool *flag = std::get_if<bool>(&value))
    return !*flag;
  // The row's range plays no part here: a value at its maximum comes back one above it.
  if (const int *number = std::get_if<int>(&value))
    return *number + 1;
  if (const float *real = std::get_if<float>(&value))
    return *real + 0.25f;
  // XOR with a non-zero mask changes every input: 0 becomes 0x00FF00FF, and 0xFFFFFFFF becomes
  // 0xFF00FF00.
  if (const std::uint32_t *colour = std::get_if<std::uint32_t>(&value))
    return *colour ^ 0x00FF00FFu;
  // Only LutKey is left by now; std::get would throw if ParamValue gained another type without a
  // branch above.
  const LutKey some = guidFromHex("0102030405060708090a0b0c0d0e0f10");
  return std::get<LutKey>(value) == some ? LutKey() : some;
}

// The group's name as isGroupActive takes it: the switch's name without "bGroup".
std::string groupName(const ParamField &groupSwitch) {
  // Drops six characters, so "bGroupEyes" gives "Eyes"; a name shorter than six would throw.
  return std::string(groupSwitch.name).substr(6);
}

// Finishing is left out because its switch is not compared with isGroupActive; its default is
// checked by itself. The pointers lead to the table's own rows.
std::vector<const ParamField *> derivedGroups() {
  std::vector<const ParamField *> groups;
  for (const ParamField &field : paramFields()) {
    if (field.role == ParamRole::Group && field.member != ParamMember(&VTLParams::bGroupFinishing))
      groups.push_back(&field);
  }
  return groups;
}

TEST(ParamField, EveryFieldOfTheRecordHasOneRowInTheRecordsOrder) {
  // Rows laid end to end, each at the next offset its alignment allows, cover the record exactly: a field
  // without a row would leave a gap, a field with two would overlap.
  std::size_t end = 0;
  std::set<std::string> names;
  for (const ParamField &field : paramFields()) {
    // Has to stop the test here, as building a std::string from a null name is undefined.
    ASSERT_NE(field.name, nullptr);
    EXPECT_TRUE(names.insert(field.name).second) << field.name << " has two rows";
    const Placement at = placement(field);
    // A bool at offset 0 ends at 1, so a float row after it is expected at 4. Rows listed in
    // another order than the members fail here too.
    EXPECT_EQ(at.offset, alignUp(end, at.alignment)) << field.name;
    end = at.offset + at.size;
  }
  // The struct's size includes its tail padding, so the last end is rounded up before the
  // comparison.
  EXPECT_EQ(alignUp(end, alignof(VTLParams)), sizeof(VTLParams));
  // Compares addresses: the lookup must return this very row, not an equal copy.
  for (const ParamField &field : paramFields())
    EXPECT_EQ(&paramField(field.member), &field) << field.name;
}

TEST(ParamField, EveryFieldOfTheMaskHasOneRowWithAPlaceOfItsOwn) {
  std::vector<Placement> placements;
  // Parameter rows and mask rows share one numbering in the layer element, so the set starts with
  // the parameter rows' places; a negative place means none.
  std::set<int> places;
  for (const ParamField &field : paramFields()) {
    if (field.file.layer >= 0)
      places.insert(field.file.layer);
  }
  for (const MaskField &field : maskFields()) {
    placements.push_back(std::visit(
        [](auto member) {
          static const LayerMask mask;
          using Type = std::decay_t<decltype(mask.*member)>;
          const auto *base = reinterpret_cast<const char *>(&mask);
          const auto *at = reinterpret_cast<const char *>(&(mask.*member));
          return Placement{static_cast<std::size_t>(at - base), sizeof(Type), alignof(Type)};
        },
        field.member));
    EXPECT_TRUE(places.insert(field.layerPlace).second) << field.name << " shares its place";
    EXPECT_EQ(&maskField(field.member), &field) << field.name;
  }
  // The layer element's places run from 0 without a gap.
  EXPECT_EQ(*places.rbegin() + 1, static_cast<int>(places.size()));
  // The mask rows may stand in any order, so they are sorted by offset before being laid end to
  // end.
  std::sort(placements.begin(), placements.end(),
            [](const Placement &a, const Placement &b) { return a.offset < b.offset; });
  std::size_t end = 0;
  for (const Placement &at : placements) {
    EXPECT_EQ(at.offset, alignUp(end, at.alignment));
    end = at.offset + at.size;
  }
  EXPECT_EQ(alignUp(end, alignof(LayerMask)), sizeof(LayerMask));
}

TEST(ParamField, PresetPlacesAreDistinctAndRunWithoutAGap) {
  // This place belongs to no row: it is entered first so that a row claiming it counts as a
  // duplicate and its number does not look like a gap.
  std::set<int> correction = {kGradFilterCorrectionPlace};
  std::set<int> older;
  for (const ParamField &field : paramFields()) {
    if (field.file.correction >= 0) {
      EXPECT_TRUE(correction.insert(field.file.correction).second) << field.name;
    }
    if (field.file.older >= 0) {
      EXPECT_TRUE(older.insert(field.file.older).second) << field.name;
    }
    // Every field a file keeps has a place in some element, and only those.
    const bool placed = field.file.correction >= 0 || field.file.layer >= 0;
    // redeye is stored although it has neither a correction nor a layer place. An older place
    // alone does not count as placed.
    const bool profileLevel = field.member == ParamMember(&VTLParams::redeye);
    EXPECT_EQ(placed || profileLevel, field.stored()) << field.name;
  }
  // Distinct places from 0 up have a greatest one of size minus 1: {0, 1, 2} gives 3 == 3, {0, 1,
  // 3} gives 4 against 3.
  EXPECT_EQ(*correction.rbegin() + 1, static_cast<int>(correction.size()));
  EXPECT_EQ(*older.rbegin() + 1, static_cast<int>(older.size()));
}

TEST(ParamField, FormsRolesAndRangesFitTheMemberTypes) {
  for (const ParamField &field : paramFields()) {
    switch (field.form) {
    case PresetXmlForm::NotStored:
      break;
    case PresetXmlForm::Bool:
      EXPECT_TRUE(holds<bool>(field)) << field.name;
      break;
    case PresetXmlForm::Int:
    case PresetXmlForm::Mode:
      EXPECT_TRUE(holds<int>(field)) << field.name;
      break;
    case PresetXmlForm::Percent:
    case PresetXmlForm::Real:
      EXPECT_TRUE(holds<float>(field)) << field.name;
      break;
    case PresetXmlForm::Colour:
      EXPECT_TRUE(holds<std::uint32_t>(field)) << field.name;
      break;
    case PresetXmlForm::LutKey:
      EXPECT_TRUE(holds<LutKey>(field)) << field.name;
      break;
    }
    // Both variants list their types in the same order, so equal indices mean the default has the
    // member's type; an int default for a float member fails.
    EXPECT_EQ(field.defaultValue.index(), field.member.index()) << field.name;
    if (field.role == ParamRole::Group) {
      // A group switch belongs to no group itself, so groups do not nest.
      EXPECT_TRUE(holds<bool>(field) && !field.group) << field.name;
    }
    if (field.role == ParamRole::Switch) {
      EXPECT_TRUE(holds<bool>(field) || holds<int>(field)) << field.name;
    }
    if (field.group) {
      EXPECT_EQ(paramField(field.group).role, ParamRole::Group) << field.name;
    }
    // Every number a preset file holds is held to a range on reading; only numbers have one.
    const bool number = holds<int>(field) || holds<float>(field);
    if (number && field.stored()) {
      EXPECT_TRUE(field.hasRange()) << field.name;
    }
    if (field.hasRange()) {
      EXPECT_TRUE(number) << field.name;
    }
  }
}

TEST(ParamField, DefaultsLieWithinTheirRanges) {
  for (const ParamField &field : paramFields()) {
    if (!field.hasRange())
      continue;
    EXPECT_GE(numeric(field.defaultValue), field.minimum) << field.name;
    EXPECT_LE(numeric(field.defaultValue), field.maximum) << field.name;
  }
}

TEST(ParamField, SetDefaultParamsWritesTheDefaultOfEveryRow) {
  VTLParams p;
  // Every field is first moved off its default, so one that setDefaultParams leaves out still
  // holds the wrong value below.
  for (const ParamField &field : paramFields())
    field.setValue(p, otherValue(field.defaultValue));
  setDefaultParams(p);
  for (const ParamField &field : paramFields()) {
    EXPECT_TRUE(field.value(p) == field.defaultValue) << field.name;
    EXPECT_TRUE(field.sameIn(p, defaultParams())) << field.name;
  }
}

TEST(ParamField, GroupDefaultsAreWhatTheOtherDefaultsDerive) {
  const VTLParams &p = defaultParams();
  for (const ParamField *group : derivedGroups())
    EXPECT_EQ(group->isOn(p), isGroupActive(groupName(*group), p)) << group->name;
  EXPECT_FALSE(p.bGroupFinishing);
}

TEST(ParamField, AGroupedFeatureActivatesItsOwnGroupAlone) {
  for (const ParamField &field : paramFields()) {
    if (!field.group || field.group == &VTLParams::bGroupFinishing)
      continue;
    VTLParams p;
    // A switch may be an int, where adding one need not mean on; setOn writes the value that does.
    if (field.role == ParamRole::Switch)
      field.setOn(p, true);
    else
      field.setValue(p, otherValue(field.value(p)));
    for (const ParamField *group : derivedGroups()) {
      // Expects true for the field's own group and false for each other one, which also needs a
      // freshly constructed record to have no derived group active.
      EXPECT_EQ(isGroupActive(groupName(*group), p), group->member == ParamMember(field.group))
          << field.name << " in " << group->name;
    }
  }
}

TEST(ParamField, EveryFieldCountsInTheComparisonButTheRuledOnes) {
  // Every group on, automatic strength on, foliage on and a delta set: each rule lets its fields count.
  VTLParams base = defaultParams();
  for (const ParamField &field : paramFields()) {
    if (field.role == ParamRole::Group)
      field.setOn(base, true);
  }
  base.bBuiltinInLutFoliage = true;
  base.iDeltaR = 5;
  // The noise sensitivity never counts; the strength not under automatic strength.
  const std::set<std::string> uncounted = {"iNoiseSensitivity", "strength"};
  for (const ParamField &field : paramFields()) {
    VTLParams changed = base;
    field.setValue(changed, otherValue(field.value(base)));
    // Equality is expected just for the two names in the set. They are matched as text, so
    // renaming either row means changing the set as well.
    EXPECT_EQ(paramsEqual(base, changed), uncounted.count(field.name) == 1) << field.name;
  }
}

TEST(ParamField, ValueAccessIsByTheRowsMember) {
  VTLParams p;
  const ParamField &redeye = paramField(&VTLParams::redeye);
  redeye.setOn(p, true);
  EXPECT_EQ(p.redeye, 1);
  // For this int switch on means exactly 1; another non-zero value such as 2 reads as off.
  p.redeye = 2;
  EXPECT_FALSE(redeye.isOn(p));
  p.bGroupEyes = true;
  p.redeye = 1;
  // Taking effect needs both the switch and its group's switch, as the two cases differ only in
  // bGroupEyes.
  EXPECT_TRUE(redeye.takesEffect(p));
  p.bGroupEyes = false;
  EXPECT_FALSE(redeye.takesEffect(p));

  const ParamField &key = paramField(&VTLParams::guidBuiltinInlutFoliageGreen);
  // Clearing is not the same as restoring the default: it leaves no key, while this row's default
  // is a real one.
  key.clear(p);
  EXPECT_TRUE(p.guidBuiltinInlutFoliageGreen.isNone());
  key.setValue(p, key.defaultValue);
  EXPECT_EQ(guidToHex(p.guidBuiltinInlutFoliageGreen), "7215dd55be396c262099798f7d37f084");
}

} // namespace
