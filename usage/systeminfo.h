#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QList>
#include <QRect>

// The right and bottom edges of one display in the virtual desktop, in device pixels.
struct DisplayGeometry {
  int width = 0;
  int height = 0;
};

// The description of the machine that every usage export carries.
class SystemInfo {
public:
  // Refreshes every gathered field from what Linux and Qt report.
  void gather();

  // Edges of each screen, given as Qt reports it: the top-left in device pixels, the size in
  // device-independent pixels (hence the ratio).
  struct Screen {
    QRect geometry;
    double devicePixelRatio = 1.0;
  };
  static std::vector<DisplayGeometry> displayEdges(const QList<Screen> &screens);
  // "major.minor SP: 0.0 Build: patch" from a kernel release such as "6.1.0-18-amd64".
  static std::string osVersionFromKernelRelease(const std::string &release);

  int cpuCount = 0;
  std::string cpuName;
  std::string cpuVendor;
  int cpuBits = 0;
  std::uint64_t ramTotal = 0;
  std::string osName;
  std::string osVersion;
  int osBits = 0;
  std::string localeCountry;
  std::string localeLanguage;
  std::vector<DisplayGeometry> displays;
  std::uint64_t ts = 0;
};
