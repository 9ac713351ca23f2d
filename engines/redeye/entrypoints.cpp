// The C edge of the red-eye library.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "engines/api/noiseredeyeapi.h"
#include "engines/common/pixelaccess.h"
#include "engines/redeye/redeyecorrector.h"
#include "engines/redeye/redeyedetector.h"
#include "engines/redeye/regionset.h"

using namespace vtlredeye;

namespace {

constexpr int kOk = 0;
constexpr int kBadArguments = -1;
constexpr int kUnknownFormat = -2;
constexpr int kOutOfMemory = -3;

// The library's pixel-format codes as the engines' own codes.
int engineCode(int libraryFormat) {
  switch (libraryFormat) {
  case 2: return vtlengine::FormatBgr8;
  case 5: return vtlengine::FormatRgb8;
  case 3: return vtlengine::FormatBgra8;
  case 21: return vtlengine::FormatRgba8;
  case 15: return vtlengine::FormatBgr16;
  case 7: return vtlengine::FormatRgb16;
  case 22: return vtlengine::FormatRgba16;
  default: return -1;
  }
}

// Checks the caller's record before anything else uses it. The format is judged before the
// geometry, so a record with both wrong reports kUnknownFormat.
int viewOf(const RedEyeImageRecord *record, vtlengine::ImageView *view) {
  // The size field is tested before the other fields are read: a record shorter than this layout
  // is refused, a longer one passes.
  if (record == nullptr || record->size < static_cast<std::int32_t>(sizeof(RedEyeImageRecord))) {
    return kBadArguments;
  }
  const int code = engineCode(record->format);
  if (code < 0) {
    return kUnknownFormat;
  }
  return vtlengine::makeImageView(record->pixels, record->width, record->height, record->stride, code, view)
             ? kOk
             : kBadArguments;
}

// The callers search the same preview twice in a row, once for each of their lists: the second search
// of the very same pixels gives back the first one's pupils.
class LastSearch {
public:
  // The lock is held for the comparison and for the store, but not for the search between them.
  // Two threads with different pictures can therefore search at once, and the one that stores last
  // is remembered.
  std::vector<Pupil> find(const vtlengine::ImageView &view) {
    // The last row counts its pixels only, since its padding need not exist in memory. With width
    // 100, 3 bytes per pixel, stride 304 and height 10 this gives 304 * 9 + 300 = 3036 bytes.
    const std::size_t bytes = static_cast<std::size_t>(view.stride) * static_cast<std::size_t>(view.height - 1) +
                              static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.format.bytesPerPixel);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // The size must match before memcmp runs, because it reads that many bytes from the stored
      // copy. Row padding is compared too, so a difference there merely costs a new search.
      if (m_valid && view.width == m_width && view.height == m_height && view.stride == m_stride &&
          view.format.code == m_format && bytes == m_pixels.size() &&
          std::memcmp(view.pixels, m_pixels.data(), bytes) == 0) {
        return m_pupils;
      }
    }
    std::vector<Pupil> pupils = findRedPupils(view, VTL_CASCADE_DIR);
    std::lock_guard<std::mutex> guard(m_lock);
    // Cleared first because the copies below can run out of memory: a later call then finds no
    // valid entry instead of new pixels paired with old pupils.
    m_valid = false;
    m_pixels.assign(view.pixels, view.pixels + bytes);
    m_pupils = pupils;
    m_width = view.width;
    m_height = view.height;
    m_stride = view.stride;
    m_format = view.format.code;
    m_valid = true;
    return pupils;
  }

private:
  std::mutex m_lock;
  bool m_valid = false;
  int m_width = 0, m_height = 0, m_format = -1;
  std::ptrdiff_t m_stride = 0;
  std::vector<std::uint8_t> m_pixels;
  std::vector<Pupil> m_pupils;
};

LastSearch &lastSearch() {
  static LastSearch search;
  return search;
}

// The pointer must be null or a RegionSet made by ReDetectAutoEx, as it is deleted as one.
// Emptying an empty list again does nothing harmful.
void emptyList(RedEyeRegionList *list) {
  delete static_cast<RegionSet *>(list->regions);
  list->regions = nullptr;
  list->count = 0;
  list->capacity = 0;
  list->reserved = nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void ReListEmpty(void *regions) {
  if (regions != nullptr) {
    emptyList(static_cast<RedEyeRegionList *>(regions));
  }
}

__attribute__((visibility("default"))) int ReDetectAutoEx(void *image, void *params, int, int, int, int,
                                                          void *regions) {
  if (regions == nullptr) {
    return kBadArguments;
  }
  auto *list = static_cast<RedEyeRegionList *>(regions);
  // Emptied before the image is checked, so an error return leaves no pupils of an earlier picture
  // in the list.
  emptyList(list);
  vtlengine::ImageView view;
  const int status = viewOf(static_cast<const RedEyeImageRecord *>(image), &view);
  if (status != kOk) {
    return status;
  }
  // The parameters name the analysed picture, for which the regions are scaled too.
  int analysedWidth = view.width, analysedHeight = view.height;
  const auto *detectParams = static_cast<const RedEyeDetectParams *>(params);
  // The parameters are optional: if they are null, too short or lack a positive analysed size, the
  // picture's own size stays and the factor below is 1.
  if (detectParams != nullptr && detectParams->size >= static_cast<std::int32_t>(sizeof(RedEyeDetectParams)) &&
      detectParams->analysed != nullptr && detectParams->analysed->width > 0 && detectParams->analysed->height > 0) {
    analysedWidth = detectParams->analysed->width;
    analysedHeight = detectParams->analysed->height;
  }
  try {
    auto set = std::make_unique<RegionSet>();
    set->detectedWidth = view.width;
    set->detectedHeight = view.height;
    set->analysedWidth = analysedWidth;
    set->analysedHeight = analysedHeight;
    set->detected = lastSearch().find(view);
    // The width ratio alone scales both axes and the radius. A picture 2000 wide analysed at 500
    // gives 0.25, so a radius of 12 becomes 3.
    set->analysed = scaled(set->detected, static_cast<float>(analysedWidth) / static_cast<float>(view.width));
    if (set->detected.empty()) {
      return kOk; // an empty list: nothing to correct
    }
    list->count = static_cast<std::int32_t>(set->detected.size());
    list->capacity = list->count;
    // Ownership passes to the list as the last step. Until then the unique_ptr frees the set if an
    // allocation throws, and afterwards emptyList deletes it.
    list->regions = set.release();
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  return kOk;
}

__attribute__((visibility("default"))) int ReCorrectRegions(void *image, void *regions, void *, void *, int) {
  if (regions == nullptr) {
    return kBadArguments;
  }
  const auto *list = static_cast<const RedEyeRegionList *>(regions);
  vtlengine::ImageView view;
  const int status = viewOf(static_cast<const RedEyeImageRecord *>(image), &view);
  if (status != kOk) {
    return status;
  }
  const auto *set = static_cast<const RegionSet *>(list->regions);
  if (set == nullptr || list->count <= 0) {
    return kOk;
  }
  // The mark is compared before the pupil vectors are used; a mismatch leaves the picture
  // unchanged.
  if (set->magic != RegionSet::kMagic) {
    return kBadArguments;
  }
  try {
    // The set stays with the list, so one detection can correct several sizes of the same picture,
    // each chosen by its width.
    correctPupils(view, set->forWidth(view.width));
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  return kOk;
}

} // extern "C"

// These checks stop the build when an entry point drifts from the function types that the API
// header gives its callers.
static_assert(std::is_same_v<decltype(&ReDetectAutoEx), ReDetectAutoEx_t>, "ReDetectAutoEx signature");
static_assert(std::is_same_v<decltype(&ReCorrectRegions), ReCorrectRegions_t>, "ReCorrectRegions signature");
static_assert(std::is_same_v<decltype(&ReListEmpty), ReListEmpty_t>, "ReListEmpty signature");
static_assert(sizeof(RedEyeImageRecord) == 96, "image record");
