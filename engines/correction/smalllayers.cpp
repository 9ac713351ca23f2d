/*
 * Keeps one picture's layers together with a copy of its pixels and the settings they were made
 * from. A caller tries find first and offers freshly made layers to keep, which stores them only
 * when the picture's print equals the one seen just before. The print never decides a match: find
 * compares the pixels themselves. The lock covers only the print and the pointer, since a stored
 * entry is not changed afterwards.
 */
#include "engines/correction/smalllayers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engines/correction/correctionplan.h"

namespace vtlengine {

namespace {

std::size_t rowBytes(const ImageView &image) {
  return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.format.bytesPerPixel);
}

// The geometry, the cast and black steps and some four thousand bytes spread over the rows; only
// whether to keep a picture depends on it, never what a correction gives.
std::uint64_t sparsePrint(const ImageView &image, const CorrectionPlan &plan) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(image.width));
  mix(static_cast<std::uint64_t>(image.height));
  mix(static_cast<std::uint64_t>(image.format.code));
  mix(plan.tint ? 1u : 0u);
  for (float v : plan.tintMatrix) {
    std::uint32_t bits;
    // Mixes the float's exact bits; converting the value to an integer would drop its fraction.
    std::memcpy(&bits, &v, sizeof bits);
    mix(bits);
  }
  std::uint32_t black;
  std::memcpy(&black, &plan.tone.blackPoint, sizeof black);
  mix(black);
  const std::size_t row = rowBytes(image);
  const int rows = std::min(image.height, 64);
  for (int i = 0; i < rows; ++i) {
    // Spreads the sampled rows evenly: at a height of 480, i = 1 reads row 7 and i = 63 row 472.
    const std::uint8_t *bytes = image.row(static_cast<int>(static_cast<long long>(i) * image.height / rows));
    for (std::size_t k = 0; k < 64; ++k) {
      mix(bytes[(k * 2654435761u) % row]);
    }
  }
  return h;
}

} // namespace

std::shared_ptr<const SmallLayers> SmallLayerMemory::find(const ImageView &image,
                                                          const CorrectionPlan &plan) const {
  std::shared_ptr<const Entry> last;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    // Copying the pointer keeps the entry alive through the comparison, even if keep replaces it
    // meanwhile, so the long compare needs no lock.
    last = m_last;
  }
  if (!last || last->width != image.width || last->height != image.height ||
      last->formatCode != image.format.code || last->tint != plan.tint ||
      (plan.tint && last->tintMatrix != plan.tintMatrix) || last->blackPoint != plan.tone.blackPoint) {
    return nullptr;
  }
  const std::size_t row = rowBytes(image);
  // Row by row, because the stored copy has no padding while the image's rows may have some.
  for (int y = 0; y < image.height; ++y) {
    if (std::memcmp(last->pixels.data() + static_cast<std::size_t>(y) * row, image.row(y), row) != 0) {
      return nullptr;
    }
  }
  return last->layers;
}

void SmallLayerMemory::keep(const ImageView &image, const CorrectionPlan &plan,
                            std::shared_ptr<const SmallLayers> layers) {
  const std::size_t row = rowBytes(image);
  if (row * static_cast<std::size_t>(image.height) > kMaxBytes) {
    return;
  }
  const std::uint64_t print = sparsePrint(image, plan);
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (print != m_seen) {
      // A first sight, or another picture: what was kept is of no more use.
      m_seen = print;
      m_last.reset();
      return;
    }
  }
  // The copy is filled outside the lock and published whole, so find never sees a half-filled
  // entry.
  auto entry = std::make_shared<Entry>();
  entry->width = image.width;
  entry->height = image.height;
  entry->formatCode = image.format.code;
  entry->tint = plan.tint;
  entry->tintMatrix = plan.tintMatrix;
  entry->blackPoint = plan.tone.blackPoint;
  entry->pixels.resize(row * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(entry->pixels.data() + static_cast<std::size_t>(y) * row, image.row(y), row);
  }
  entry->layers = std::move(layers);
  const std::lock_guard<std::mutex> lock(m_lock);
  m_last = std::move(entry);
}

} // namespace vtlengine
