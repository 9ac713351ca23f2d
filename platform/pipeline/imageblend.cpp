/*
 * Mixes one picture into another of the same size, in integer arithmetic. blendImages checks that
 * the inputs match, cuts the height into bands and runs blendRows on each, in threads when there
 * is more than one band. Bands never share a row, so the threads write to the target without a
 * lock, and all are joined before the call returns.
 */
#include "platform/pipeline/imageblend.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/pixelformat.h"

namespace {

// The lowest channel address is where the pixel starts, whichever colour comes first.
std::uint8_t *firstByte(const ImageDescriptor &image) {
  return std::min({image.channels[0], image.channels[1], image.channels[2]});
}

template <typename Sample>
void blendRows(const ImageDescriptor &source, const ImageDescriptor &target, int percent,
               const MaskRaster *mask, bool inverted, int firstRow, int lastRow) {
  const bool alpha = imageHasAlpha(target.depth, target.width, target.stride);
  const int step = alpha ? 4 : 3;
  // The source's share on the mask scale of 0..255. A percent of 30 gives 255 - 76 = 179, which
  // becomes 70 of 100 below, so the target keeps 30.
  const int fixedShare = 255 - percent * 255 / 100;
  std::uint8_t *from = firstByte(source);
  std::uint8_t *to = firstByte(target);
  for (int y = firstRow; y <= lastRow; ++y) {
    const auto *s = reinterpret_cast<const Sample *>(from + static_cast<std::ptrdiff_t>(y) * source.stride);
    auto *t = reinterpret_cast<Sample *>(to + static_cast<std::ptrdiff_t>(y) * target.stride);
    const std::uint8_t *m = mask != nullptr ? mask->pixels.data() + static_cast<std::size_t>(y) *
                                                                        static_cast<std::size_t>(mask->width)
                                            : nullptr;
    for (int x = 0; x < target.width; ++x, s += step, t += step) {
      int e = fixedShare;
      if (m != nullptr) {
        e = inverted ? 255 - m[x] : m[x];
      }
      const int o = e * 100 / 255;
      // Only three samples are mixed; with a step of 4 the fourth is passed over.
      for (int c = 0; c < 3; ++c) {
        t[c] = static_cast<Sample>((o * static_cast<int>(s[c]) + static_cast<int>(t[c]) * (100 - o)) / 100);
      }
    }
  }
}

} // namespace

std::vector<BlendBand> blendBands(int height) {
  std::vector<BlendBand> bands;
  if (height <= 0) {
    return bands;
  }
  // Division leftovers form an extra band: 1000 rows give a count of 3 and bands of 333, 333, 333
  // and 1 rows. From 2048 rows up there are eight bands, or nine with a remainder.
  const int count = height >= 2048 ? 8 : std::max(1, height / 256);
  const int rows = height / count;
  for (int start = 0; start < height; start += rows) {
    bands.push_back({start, std::min(start + rows, height) - 1});
  }
  return bands;
}

void blendImages(const ImageDescriptor &source, const ImageDescriptor &target, int percent,
                 const MaskRaster *mask, bool inverted) {
  // Without a mask, 100 percent keeps the target whole. With a mask, percent has no effect.
  if (mask == nullptr && percent == 100) {
    return;
  }
  if (source.isEmpty() || target.isEmpty() || source.width != target.width ||
      source.height != target.height || source.depth != target.depth) {
    return;
  }
  // A larger mask is accepted: its top left part is used, and rows are found by the mask's own
  // width.
  if (mask != nullptr && (mask->width < target.width || mask->height < target.height)) {
    return;
  }
  percent = std::clamp(percent, 0, 100);
  const std::vector<BlendBand> bands = blendBands(target.height);
  auto run = [&](const BlendBand &band) {
    if (target.depth == 1) {
      blendRows<std::uint16_t>(source, target, percent, mask, inverted, band.firstRow, band.lastRow);
    } else {
      blendRows<std::uint8_t>(source, target, percent, mask, inverted, band.firstRow, band.lastRow);
    }
  };
  if (bands.size() == 1) {
    run(bands.front());
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(bands.size());
  for (const BlendBand &band : bands) {
    // A thread that cannot be started leaves its band to the calling thread.
    try {
      threads.emplace_back(run, band);
    } catch (const std::system_error &) {
      run(band);
    }
  }
  // The threads use this call's locals by reference, so they must end before it returns.
  for (std::thread &thread : threads) {
    thread.join();
  }
}
