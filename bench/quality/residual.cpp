#include "bench/quality/residual.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "engines/common/cielab.h"

namespace quality {

void printResidual(const std::string &name, const char *damage, const LabPicture &lab, const Picture &copy,
                   const Picture &ours) {
  if (ours.width != lab.width || ours.height != lab.height) {
    return;
  }
  enum { Shadows, Mid, Bright, Clipped, Parts };
  double pixels[Parts] = {}, difference[Parts] = {}, total = 0.0, midLightness = 0.0;
  for (std::size_t i = 0; i < lab.lab.size(); ++i) {
    const std::uint8_t *c = &copy.rgb[3 * i];
    const std::uint8_t *q = &ours.rgb[3 * i];
    const vtlengine::Lab out = vtlengine::srgbToLab(q[0] / 255.0, q[1] / 255.0, q[2] / 255.0);
    const double e = vtlengine::ciede2000(lab.lab[i], out);
    const double l = lab.lab[i].L;
    const int part = std::max({c[0], c[1], c[2]}) >= 254 ? Clipped
                     : l < 25.0                          ? Shadows
                     : l > 75.0                          ? Bright
                                                         : Mid;
    pixels[part] += 1.0;
    difference[part] += e;
    total += e;
    if (part == Mid) {
      midLightness += out.L - l;
    }
  }
  const double n = static_cast<double>(lab.lab.size());
  static std::mutex printLock;
  const std::lock_guard<std::mutex> lock(printLock);
  std::printf("residual %-14.14s %-14s mean %5.2f", name.c_str(), damage, total / n);
  const char *const names[Parts] = {"shadows", "mid", "bright", "clipped"};
  for (int p = 0; p < Parts; ++p) {
    std::printf("  %s %4.0f%%/%4.0f%%", names[p], 100.0 * pixels[p] / n,
                total > 0.0 ? 100.0 * difference[p] / total : 0.0);
  }
  std::printf("  mid L* %+5.2f\n", pixels[Mid] > 0.0 ? midLightness / pixels[Mid] : 0.0);
}

} // namespace quality
