/*
 * Corrects a 16-bit RGB picture in place for lens distortion and colour fringes, using lensfun.
 * The camera is looked up first, then the lens among those that match it; lensKnown stops there,
 * while correctLens goes on to resample. It reads from a copy of the picture, so threads can each
 * write their own band of rows. When it returns false the picture is unchanged.
 */
#include "engines/raw/lenscorrection.h"

#include <lensfun/lensfun.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "engines/common/processors.h"

namespace {

// The system's lens database, read once per process; null when it cannot be read at all.
const lfDatabase *database() {
  static std::once_flag once;
  static lfDatabase *db = nullptr;
  std::call_once(once, [] {
    db = new lfDatabase();
    // A failed load is remembered as well: later calls get null and do not try again.
    if (db->Load() != LF_NO_ERROR) {
      delete db;
      db = nullptr;
    }
  });
  return db;
}

// Frees the list alone; the cameras and lenses it points to belong to the database.
template <typename List> struct FreeList {
  List list;
  ~FreeList() { lf_free(list); }
};

// Bilinear sample of one channel at a real position, clamped to the image.
std::uint16_t sample(const std::uint16_t *rgb, int width, int height, float x, float y, int channel) {
  x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  const float fx = x - x0, fy = y - y0;
  auto at = [&](int px, int py) {
    return static_cast<float>(rgb[(static_cast<std::size_t>(py) * width + px) * 3 + channel]);
  };
  // Mixes along x on both rows, then along y: 100 and 200 over 300 and 400 at fx = fy = 0.5 give
  // 150 and 350, then 250.
  const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
  const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
  return static_cast<std::uint16_t>(std::lround(std::clamp(top + (bottom - top) * fy, 0.0f, 65535.0f)));
}

} // namespace

bool lensKnown(const LensShot &shot) {
  // The negated comparison refuses a NaN focal length as well as zero and below.
  if (!(shot.focalLength > 0) || shot.lens.empty())
    return false;
  const lfDatabase *db = database();
  if (db == nullptr)
    return false;
  FreeList<const lfCamera **> cameras{db->FindCamerasExt(shot.make.c_str(), shot.model.c_str())};
  if (cameras.list == nullptr || cameras.list[0] == nullptr)
    return false;
  FreeList<const lfLens **> lenses{db->FindLenses(cameras.list[0], nullptr, shot.lens.c_str())};
  return lenses.list != nullptr && lenses.list[0] != nullptr;
}

bool correctLens(std::uint16_t *rgb, int width, int height, const LensShot &shot) {
  if (rgb == nullptr || width < 2 || height < 2 || !(shot.focalLength > 0) || shot.lens.empty())
    return false;
  const lfDatabase *db = database();
  if (db == nullptr)
    return false;
  FreeList<const lfCamera **> cameras{db->FindCamerasExt(shot.make.c_str(), shot.model.c_str())};
  if (cameras.list == nullptr || cameras.list[0] == nullptr)
    return false;
  const lfCamera *camera = cameras.list[0];
  FreeList<const lfLens **> lenses{db->FindLenses(camera, nullptr, shot.lens.c_str())};
  if (lenses.list == nullptr || lenses.list[0] == nullptr)
    return false;
  const lfLens *lens = lenses.list[0];
  lfModifier modifier(lens, camera->CropFactor, width, height);
  // An unknown aperture is taken as f/8, and the subject distance is fixed at 1000 metres. The
  // returned flags tell which corrections the lens has data for.
  const int flags =
      modifier.Initialize(lens, LF_PF_U16, shot.focalLength, shot.aperture > 0 ? shot.aperture : 8.0f,
                          1000.0f, 1.0f, lens->Type, LF_MODIFY_TCA | LF_MODIFY_DISTORTION, false);
  if ((flags & (LF_MODIFY_TCA | LF_MODIFY_DISTORTION)) == 0)
    return false;
  const std::vector<std::uint16_t> source(rgb, rgb + static_cast<std::size_t>(width) * height * 3);
  auto band = [&](int first, int last) {
    // Six floats per pixel: x and y for each channel, since fringe correction moves the channels
    // separately. Green of pixel 2 is at (2 * 3 + 1) * 2 = 14 and 15.
    std::vector<float> coordinates(static_cast<std::size_t>(width) * 6);
    for (int y = first; y < last; ++y) {
      if (!modifier.ApplySubpixelGeometryDistortion(0, static_cast<float>(y), width, 1, coordinates.data()))
        continue;
      std::uint16_t *row = rgb + static_cast<std::size_t>(y) * width * 3;
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
          row[x * 3 + c] = sample(source.data(), width, height, coordinates[(x * 3 + c) * 2],
                                  coordinates[(x * 3 + c) * 2 + 1], c);
    }
  };
  const int threads = static_cast<int>(std::clamp(vtlengine::usableProcessors(), 1, 8));
  // Rounded up so that the bands cover the picture: 10 rows on 4 threads make bands of 3, 3, 3 and
  // 1.
  const int rows = (height + threads - 1) / threads;
  std::vector<std::thread> workers;
  int next = rows;
  // If a thread cannot be started, next still marks the first row not handed out, and this thread
  // does the rest after its own band.
  try {
    for (; next < height; next += rows)
      workers.emplace_back(band, next, std::min(height, next + rows));
  } catch (const std::system_error &) {
  }
  band(0, std::min(height, rows));
  if (next < height)
    band(next, height);
  // The workers use source and modifier by reference, so they must finish before the function
  // returns.
  for (std::thread &worker : workers)
    worker.join();
  return true;
}
