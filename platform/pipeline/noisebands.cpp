#include "platform/pipeline/noisebands.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/base/rowbands.h"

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
  // Without alpha the colour samples are contiguous: one plain loop, which the compiler vectorises.
  if (samples == 3 && !is16) {
    const std::size_t count = static_cast<std::size_t>(width) * 3;
    for (std::size_t i = 0; i < count; ++i)
      target[i] = static_cast<std::uint8_t>((b[i] * w + a[i] * v) / 255u);
    return;
  }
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
  // The bands run in place, in two rounds (every second band, then the others), so that no two bands
  // that share rows run at once. Only the seams are kept aside: each seam's original rows, which both
  // of its bands must read, and the two versions the bands made of it, which are cross-faded at the end.
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  const std::size_t seamBytes = kNoiseSeamRows * stride;
  const std::size_t seams = bands.size() - 1;
  std::unique_ptr<std::uint8_t[]> kept(new (std::nothrow) std::uint8_t[3 * seams * seamBytes]);
  if (!kept) {
    return call(picture.pixels, picture.height) == 0;
  }
  // Seam k (1-based) is the first 16 rows of band k and the context rows of band k - 1.
  auto seamRows = [&](std::size_t k) {
    return picture.pixels + static_cast<std::size_t>(bands[k].firstRow) * stride;
  };
  auto original = [&](std::size_t k) { return kept.get() + (k - 1) * seamBytes; };
  auto asContext = [&](std::size_t k) { return kept.get() + (seams + k - 1) * seamBytes; };
  auto asOwn = [&](std::size_t k) { return kept.get() + (2 * seams + k - 1) * seamBytes; };
  for (std::size_t k = 1; k <= seams; ++k) {
    std::memcpy(original(k), seamRows(k), seamBytes);
  }

  std::vector<BandJob> jobs(bands.size());
  for (std::size_t i = 0; i < bands.size(); ++i) {
    jobs[i].number = static_cast<int>(i) + 1;
    jobs[i].rows = picture.pixels + static_cast<std::size_t>(bands[i].firstRow) * stride;
    jobs[i].rowCount = bands[i].ownRows + bands[i].contextRows;
  }
  // Keeps a band's versions of its seams and puts the original rows back for the bands beside it.
  auto keepSeams = [&](std::size_t i) {
    if (i > 0) {
      std::memcpy(asOwn(i), seamRows(i), seamBytes);
      std::memcpy(seamRows(i), original(i), seamBytes);
    }
    if (i < seams) {
      std::memcpy(asContext(i + 1), seamRows(i + 1), seamBytes);
      std::memcpy(seamRows(i + 1), original(i + 1), seamBytes);
    }
  };
  // Every second band first, then the others: a band of the second kind starts as soon as the two
  // beside it are done, rather than when all of the first kind are. At most one worker per processor,
  // which settle apart; the bands of the first kind are all taken before any worker waits.
  const std::size_t count = jobs.size();
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < count; i += 2)
    order.push_back(i);
  for (std::size_t i = 1; i < count; i += 2)
    order.push_back(i);
  const int samples = picture.hasAlpha ? 4 : 3;
  // Sews seam k once both of its bands are done: no band reads its rows any more.
  auto sew = [&](std::size_t k) {
    for (int r = 0; r < kNoiseSeamRows; ++r) {
      const std::size_t at = static_cast<std::size_t>(r) * stride;
      crossFadeRow(seamRows(k) + at, asContext(k) + at, asOwn(k) + at, picture.width, samples, picture.is16,
                   seamWeight(r));
    }
  };
  std::mutex lock;
  std::condition_variable bandDone;
  std::vector<bool> done(count, false);
  runInPieces(static_cast<int>(count), [&](int piece) {
    const std::size_t i = order[static_cast<std::size_t>(piece)];
    if (i % 2 == 1) {
      std::unique_lock<std::mutex> guard(lock);
      bandDone.wait(guard, [&] { return done[i - 1] && (i + 1 == count || done[i + 1]); });
    }
    BandJob &job = jobs[i];
    job.result = call(job.rows, job.rowCount) != 0 ? 1 : 0;
    keepSeams(i);
    // The band that ends second of the two beside a seam sews it, on its own thread, while others run.
    std::size_t ready[2];
    int readyCount = 0;
    {
      const std::lock_guard<std::mutex> guard(lock);
      done[i] = true;
      if (i > 0 && done[i - 1])
        ready[readyCount++] = i;
      if (i < seams && done[i + 1])
        ready[readyCount++] = i + 1;
    }
    bandDone.notify_all();
    for (int k = 0; k < readyCount; ++k)
      sew(ready[k]);
  });
  return true;
}
