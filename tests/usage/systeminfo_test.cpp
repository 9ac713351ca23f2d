/*
 * Checks the machine description that goes with a usage export. The conversions of screen layouts
 * and kernel releases are tested with fixed tables, while gathering is run on the real machine and
 * can only be held to loose conditions.
 */
#include <gtest/gtest.h>

#include "usage/systeminfo.h"

namespace {

TEST(SystemInfoTest, DisplayEntriesAreTheRightAndBottomEdges) {
  struct Case {
    const char *what;
    QList<SystemInfo::Screen> screens;
    std::vector<std::pair<int, int>> edges;
  };
  // Each edge is the origin plus the size times the scale, with the origin itself unscaled: 1920 +
  // 1280 * 2 = 4480 and 0 + 720 * 2 = 1440. A display left of the primary can end at 0, as -1280 +
  // 1280 does.
  const Case cases[] = {
      {"one display", {{QRect(0, 0, 1920, 1080), 1.0}}, {{1920, 1080}}},
      {"second display to the right",
       {{QRect(0, 0, 1920, 1080), 1.0}, {QRect(1920, 0, 2560, 1440), 1.0}},
       {{1920, 1080}, {4480, 1440}}},
      {"scaled display keeps its device pixels", {{QRect(1920, 0, 1280, 720), 2.0}}, {{4480, 1440}}},
      {"display left of the primary", {{QRect(-1280, 200, 1280, 1024), 1.0}}, {{0, 1224}}},
      {"no display", {}, {}},
  };
  for (const Case &c : cases) {
    std::vector<std::pair<int, int>> edges;
    for (const DisplayGeometry &d : SystemInfo::displayEdges(c.screens))
      edges.emplace_back(d.width, d.height);
    EXPECT_EQ(edges, c.edges) << c.what;
  }
}

TEST(SystemInfoTest, OsVersionKeepsItsFormFromTheKernelRelease) {
  struct Case {
    const char *release;
    const char *version;
  };
  const Case cases[] = {{"6.1.0-18-amd64", "6.1 SP: 0.0 Build: 0"},
                        {"5.15.153.1-microsoft-standard-WSL2", "5.15 SP: 0.0 Build: 153"},
                        {"6.8", "6.8 SP: 0.0 Build: 0"},
                        {"4.19.260-rt", "4.19 SP: 0.0 Build: 260"},
                        {"", "0.0 SP: 0.0 Build: 0"},
                        {"weird", "0.0 SP: 0.0 Build: 0"}};
  for (const Case &c : cases)
    EXPECT_EQ(SystemInfo::osVersionFromKernelRelease(c.release), c.version) << c.release;
}

TEST(SystemInfoTest, GatherDescribesThisMachine) {
  SystemInfo info;
  // Gathering may replace this value or leave it, but must not blank it.
  info.localeLanguage = "kept";
  info.gather();
  EXPECT_GT(info.cpuCount, 0);
  EXPECT_GT(info.ramTotal, 0u);
  // The processor's name, vendor and bits stay at their empty values after gathering.
  EXPECT_TRUE(info.cpuName.empty());
  EXPECT_TRUE(info.cpuVendor.empty());
  EXPECT_EQ(info.cpuBits, 0);
  EXPECT_TRUE(info.osBits == 32 || info.osBits == 64);
  EXPECT_FALSE(info.osName.empty());
  EXPECT_EQ(info.ts % 100, 0u);
  EXPECT_FALSE(info.localeLanguage.empty());
  // A terminator copied into the string along with the text would show up here.
  EXPECT_EQ(info.localeLanguage.find('\0'), std::string::npos);
  EXPECT_EQ(info.localeCountry.find('\0'), std::string::npos);
  // A core application has no screens to list.
  EXPECT_TRUE(info.displays.empty());
}

} // namespace
