#include "platform/pipeline/noisebands.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace {

constexpr int kMaxBands = 8;
constexpr int kRowsPerBand = 128;
constexpr int kBandAlignment = 32;
constexpr int kPending = 999;

struct BandJob {
  int number = 0; // 1-based
  int result = kPending;
  std::uint8_t *rows = nullptr;
  int rowCount = 0;
};

// Seam row k of 16: the next band's weight out of 255.
inline unsigned seamWeight(int k) {
  return static_cast<unsigned>(255 * k / kNoiseSeamRows);
}

void crossFadeRow(std::uint8_t *target, const std::uint8_t *a, const std::uint8_t *b, int width, int samples,
                  bool is16, unsigned w) {
  const unsigned v = 255 - w;
  if (is16) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = (static_cast<std::size_t>(x) * samples + c) * 2;
        std::uint16_t sa, sb;
        std::memcpy(&sa, a + i, 2);
        std::memcpy(&sb, b + i, 2);
        const std::uint16_t out = static_cast<std::uint16_t>((sb * w + sa * v) / 255u);
        std::memcpy(target + i, &out, 2);
      }
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    for (int c = 0; c < 3; ++c) {
      const std::size_t i = static_cast<std::size_t>(x) * samples + c;
      target[i] = static_cast<std::uint8_t>((b[i] * w + a[i] * v) / 255u);
    }
  }
}

} // namespace

std::vector<NoiseBand> noiseBands(int height) {
  std::vector<NoiseBand> bands;
  const int count = std::min(height / kRowsPerBand, kMaxBands);
  if (count < 2) {
    return bands;
  }
  const int bandHeight = kBandAlignment * ((height / (count - 1) - 1) / kBandAlignment);
  for (int start = 0; start < height;) {
    NoiseBand band;
    band.firstRow = start;
    band.ownRows = std::min(bandHeight, height - start);
    const int rest = height - start - band.ownRows;
    if (rest > kNoiseSeamRows) {
      band.contextRows = kNoiseSeamRows;
      bands.push_back(band);
      start += band.ownRows;
    } else {
      band.ownRows += rest;
      bands.push_back(band);
      break;
    }
  }
  return bands;
}

bool filterInNoiseBands(const NoiseBandPicture &picture, const NoiseBandCall &call) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 || picture.stride <= 0) {
    return false;
  }
  const std::vector<NoiseBand> bands = noiseBands(picture.height);
  if (bands.empty()) {
    return call(picture.pixels, picture.height) == 0;
  }
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  const std::size_t bufferRows =
      static_cast<std::size_t>(picture.height) + kNoiseSeamRows * (bands.size() - 1);
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferRows * stride]);
  if (!buffer) {
    return call(picture.pixels, picture.height) == 0;
  }

  std::vector<BandJob> jobs(bands.size());
  std::size_t offset = 0;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const NoiseBand &band = bands[i];
    const int rows = band.ownRows + band.contextRows;
    std::memcpy(buffer.get() + offset * stride,
                picture.pixels + static_cast<std::size_t>(band.firstRow) * stride,
                static_cast<std::size_t>(rows) * stride);
    jobs[i].number = static_cast<int>(i) + 1;
    jobs[i].rows = buffer.get() + offset * stride;
    jobs[i].rowCount = rows;
    offset += static_cast<std::size_t>(rows);
  }

  std::vector<std::thread> threads;
  threads.reserve(jobs.size());
  for (BandJob &job : jobs) {
    auto run = [&call, &job]() { job.result = call(job.rows, job.rowCount) != 0 ? 1 : 0; };
    try {
      threads.emplace_back(run);
    } catch (const std::system_error &) {
      run(); // no thread to be had: this band runs on the caller's thread
    }
  }
  for (std::thread &t : threads) {
    t.join();
  }

  const int samples = picture.hasAlpha ? 4 : 3;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const NoiseBand &band = bands[i];
    // The first 16 rows of every band but the first were written by the seam before it.
    const int skip = i == 0 ? 0 : kNoiseSeamRows;
    std::memcpy(picture.pixels + static_cast<std::size_t>(band.firstRow + skip) * stride,
                jobs[i].rows + skip * stride, static_cast<std::size_t>(band.ownRows - skip) * stride);
    if (band.contextRows == 0 || i + 1 == bands.size()) {
      continue;
    }
    const int seam = band.firstRow + band.ownRows;
    for (int k = 0; k < kNoiseSeamRows; ++k) {
      const std::uint8_t *a = jobs[i].rows + static_cast<std::size_t>(band.ownRows + k) * stride;
      const std::uint8_t *b = jobs[i + 1].rows + static_cast<std::size_t>(k) * stride;
      crossFadeRow(picture.pixels + static_cast<std::size_t>(seam + k) * stride, a, b, picture.width, samples,
                   picture.is16, seamWeight(k));
    }
  }
  return true;
}
