/*
 * Projects the filled chroma cells onto a unit direction, sorts them by projection and adds up
 * their counts until the wanted share is reached. The result is one cell's own projection, not
 * interpolated between cells.
 */
#include "engines/correction/chromaedge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vtlengine {

float chromaEdge(const ProfileStats &stats, double du, double dv, double fraction) {
  const double length = std::hypot(du, dv);
  if (!(length > 1.0e-9)) {
    return 0.0f;
  }
  du /= length;
  dv /= length;
  constexpr int kCells = ProfileStats::kChromaBins * ProfileStats::kChromaBins;
  std::array<std::pair<double, double>, kCells> along{};
  int used = 0;
  double total = 0.0;
  for (int i = 0; i < kCells; ++i) {
    if (stats.chroma[i] == 0) {
      continue;
    }
    along[used++] = {stats.chromaU[i] * du + stats.chromaV[i] * dv, static_cast<double>(stats.chroma[i])};
    total += stats.chroma[i];
  }
  if (used == 0) {
    return 0.0f;
  }
  std::sort(along.begin(), along.begin() + used);
  const double wanted = fraction * total;
  double sum = 0.0;
  for (int i = 0; i < used; ++i) {
    sum += along[i].second;
    // With sorted counts of 10, 30 and 60 and a fraction of 0.2, wanted is 20, so the second
    // cell's projection is returned.
    if (sum >= wanted) {
      return static_cast<float>(along[i].first);
    }
  }
  // A fraction above 1 is not reached in the loop and gives the highest projection.
  return static_cast<float>(along[used - 1].first);
}

} // namespace vtlengine
