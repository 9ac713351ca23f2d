/*
 * Checks the one-line usage summary of a parameter set, whose fields are separated by bars, and
 * the bands that stand in for exact strengths. Full lines are compared as text, while the group
 * test splits the line with the fields helper and looks at single positions.
 */
#include <gtest/gtest.h>

#include "model/qvtlparams.h"
#include "model/usagesummary.h"

namespace {

// The fields of a summary line after "file|" and the preset part.
std::vector<std::string> fields(const std::string &line) {
  // A part is stored when its closing bar is met, so text after the last bar is dropped. The line
  // must hold at least two bars, because the first two parts are skipped.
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
  return std::vector<std::string>(parts.begin() + 2, parts.end());
}

// Bands go by the share of the maximum: 99 of 150 is 66 percent, 101 of 150 is just over 67, and
// 200 of 100 still reads 100.
TEST(UsageSummary, StrengthBands) {
  struct Case {
    float value;
    bool enabled;
    float maximum;
    const char *band;
  };
  const Case cases[] = {
      {150, true, 150, "100"}, {99, true, 150, "33-66"}, {101, true, 150, "67-99"}, {0, true, 150, "off"},
      {80, false, 150, "off"}, {1, true, 100, "1-32"},   {33, true, 100, "33-66"},  {200, true, 100, "100"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(strengthBucket(c.value, c.enabled, c.maximum), c.band) << c.value << "/" << c.maximum;
}

TEST(UsageSummary, NewLooseSetUncropped) {
  const QVTLParams set(4);
  EXPECT_EQ(
      parameterUsageSummary(set, false, 5, false),
      "file|0|33-66|off|off|off|off|33-66|off|off|off|off|off|100|33-66|0|off|2|off|0|off|off|off|off|1|1|"
      "1-32|off|off|1|2|off|off|off|off|off|off|off|off|off|off|off|off|off|off|off|off|off|");
}

TEST(UsageSummary, GroupsGateTheBandsButNotTheFidelityMode) {
  QVTLParams set(4);
  VTLParams &p = set.block(0);
  p.redeye = 1;
  p.DCFOn = true;
  p.DCF = 1;
  p.bGroupColor = false;
  p.bGroupEyes = true;
  p.fbTeethOn = true;
  p.fbTeeth = 0;
  p.bGroupFace = true;
  p.boutLUT = true;
  p.bGroupLooks = true;
  p.outLUT = guidFromHex("7215dd55be396c262099798f7d37f084");
  p.iOutLUTstrength = 100;
  set.setGradFilterEnabled(true);
  std::vector<std::string> f = fields(parameterUsageSummary(set, true, 8, true));
  ASSERT_EQ(f.size(), 46u);
  EXPECT_EQ(f[8], "off");
  EXPECT_EQ(f[11], "100");
  EXPECT_EQ(f[16], "off");
  EXPECT_EQ(f[17], "2");
  EXPECT_EQ(f[37], "100");
  EXPECT_EQ(f[38], "7215dd55be396c262099798f7d37f084");
  EXPECT_EQ(f[43], "on");
  EXPECT_EQ(f[44], "off");
  EXPECT_EQ(f[45], "on");
  // p refers to the block inside the set, so these switches reach the next summary without storing
  // anything back.
  p.bGroupEyes = false;
  p.bGroupLooks = false;
  f = fields(parameterUsageSummary(set, true, 8, true));
  EXPECT_EQ(f[11], "off");
  EXPECT_EQ(f[38], "off");
}

} // namespace
