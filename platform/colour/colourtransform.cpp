#include "platform/colour/colourtransform.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <lcms2.h>

#include "platform/base/imagebuffer.h"
#include "platform/base/rowbands.h"
#include "platform/colour/channellookups.h"
#include "platform/colour/lcmsprofiles.h"

namespace {

// Rows below which a band is not worth a thread of its own.
constexpr int kMinBandRows = 64;

// Lookups found for a pair of profiles serve every later transform between them (a folder of photos
// from one camera embeds one profile), with the cubes already checked.
std::shared_ptr<ChannelLookups> sharedLookups(const ColourProfileRef &from, const ColourProfileRef &to,
                                              cmsHTRANSFORM transform) {
  struct Entry {
    ColourProfileRef from, to;
    std::shared_ptr<ChannelLookups> lookups;
  };
  static std::mutex lock;
  static std::vector<Entry> entries;
  auto same = [](const ColourProfileRef &a, const ColourProfileRef &b) {
    return a.kind == b.kind && a.bytes.data == b.bytes.data;
  };
  {
    const std::lock_guard<std::mutex> guard(lock);
    for (const Entry &e : entries)
      if (same(e.from, from) && same(e.to, to))
        return e.lookups;
  }
  std::shared_ptr<ChannelLookups> found = ChannelLookups::tryFor(transform);
  const std::lock_guard<std::mutex> guard(lock);
  // Another thread may have found the pair meanwhile: its cubes are the ones to share.
  for (const Entry &e : entries)
    if (same(e.from, from) && same(e.to, to))
      return e.lookups;
  // A few pairs at most: each holds 32 KB of cube states.
  if (entries.size() >= 4)
    entries.erase(entries.begin());
  entries.push_back({from, to, found});
  return found;
}

} // namespace

namespace {

// The LittleCMS transforms of one pair of profiles and one layout.
struct LittleCmsTransforms {
  cmsHTRANSFORM transform = nullptr;
  // For a four-channel 8-bit layout: a three-channel transform of the same profiles. The lookups (8-bit
  // layouts only) are checked against the three-channel transform.
  cmsHTRANSFORM threeChannels = nullptr;
  LittleCmsTransforms() = default;
  LittleCmsTransforms(const LittleCmsTransforms &) = delete;
  LittleCmsTransforms &operator=(const LittleCmsTransforms &) = delete;
  ~LittleCmsTransforms() {
    if (transform)
      cmsDeleteTransform(transform);
    if (threeChannels)
      cmsDeleteTransform(threeChannels);
  }
};

// Transforms made for a pair of profiles and a layout serve every later photo of the same ones (a folder
// of photos from one camera embeds one profile): making one samples the profiles' whole pipeline. Made
// without a cache, a transform may be shared by threads.
class KeptTransforms {
public:
  struct Kept {
    std::shared_ptr<const LittleCmsTransforms> transforms;
    std::shared_ptr<ChannelLookups> lookups;
  };

  static KeptTransforms &shared() {
    static KeptTransforms kept;
    return kept;
  }

  bool find(const ColourProfileRef &from, const ColourProfileRef &to, int bitsPerChannel, int channels,
            Kept &found) {
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const Entry &e : m_entries)
      if (e.bitsPerChannel == bitsPerChannel && e.channels == channels && same(e.from, from) &&
          same(e.to, to)) {
        found = e.kept;
        return true;
      }
    return false;
  }

  void keep(const ColourProfileRef &from, const ColourProfileRef &to, int bitsPerChannel, int channels,
            const Kept &kept) {
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const Entry &e : m_entries)
      if (e.bitsPerChannel == bitsPerChannel && e.channels == channels && same(e.from, from) &&
          same(e.to, to))
        return;
    // A few at most: a photo's way in and its way out, and the display's.
    if (m_entries.size() >= kMostKept)
      m_entries.erase(m_entries.begin());
    m_entries.push_back({from, to, bitsPerChannel, channels, kept});
  }

private:
  static constexpr std::size_t kMostKept = 4;
  struct Entry {
    ColourProfileRef from, to;
    int bitsPerChannel = 0;
    int channels = 0;
    Kept kept;
  };
  static bool same(const ColourProfileRef &a, const ColourProfileRef &b) {
    return a.kind == b.kind && a.bytes.data == b.bytes.data;
  }

  std::mutex m_lock;
  std::vector<Entry> m_entries;
};

} // namespace

struct ColourTransform::Impl {
  std::shared_ptr<const LittleCmsTransforms> transforms;
  cmsHTRANSFORM transform = nullptr;
  cmsHTRANSFORM threeChannels = nullptr;
  std::shared_ptr<ChannelLookups> lookups;
  int bitsPerChannel = 0;
  int channels = 0;
  cmsHTRANSFORM colours() const { return channels == 3 ? transform : threeChannels; }
  // Transforms `count` pixels in place.
  void inPlace(void *pixels, int count) const {
    if (lookups)
      lookups->apply(colours(), static_cast<std::uint8_t *>(pixels), count, channels);
    else
      cmsDoTransform(transform, pixels, pixels, static_cast<cmsUInt32Number>(count));
  }
};

ColourTransform::ColourTransform() = default;
ColourTransform::~ColourTransform() = default;
ColourTransform::ColourTransform(ColourTransform &&other) noexcept = default;
ColourTransform &ColourTransform::operator=(ColourTransform &&other) noexcept = default;

bool ColourTransform::create(const ColourProfileRef &from, const ColourProfileRef &to, int bitsPerChannel,
                             int channels) {
  m_impl.reset();
  cmsUInt32Number format = 0;
  // Finer tables keep dark 16-bit values within a few steps of an exact conversion.
  cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC;
  if (bitsPerChannel == 8 && channels == 3)
    format = TYPE_BGR_8;
  else if (bitsPerChannel == 8 && channels == 4)
    format = TYPE_BGRA_8;
  else if (bitsPerChannel == 16 && channels == 3)
    format = TYPE_RGB_16;
  else if (bitsPerChannel == 16 && channels == 4)
    format = TYPE_RGBA_16;
  else
    return false;
  if (channels == 4)
    flags |= cmsFLAGS_COPY_ALPHA;
  const auto adopt = [this, bitsPerChannel, channels](const KeptTransforms::Kept &kept) {
    m_impl = std::make_unique<Impl>();
    m_impl->transforms = kept.transforms;
    m_impl->transform = kept.transforms->transform;
    m_impl->threeChannels = kept.transforms->threeChannels;
    m_impl->lookups = kept.lookups;
    m_impl->bitsPerChannel = bitsPerChannel;
    m_impl->channels = channels;
  };
  KeptTransforms::Kept kept;
  if (KeptTransforms::shared().find(from, to, bitsPerChannel, channels, kept)) {
    adopt(kept);
    return true;
  }
  cmsHPROFILE input = openColourProfile(from);
  cmsHPROFILE output = openColourProfile(to);
  cmsHTRANSFORM transform = nullptr;
  // The lookups of an 8-bit layout are checked against its three colour channels: the fourth of a
  // four-channel layout is only copied.
  cmsHTRANSFORM threeChannels = nullptr;
  if (input && output && cmsGetColorSpace(input) == cmsSigRgbData &&
      cmsGetColorSpace(output) == cmsSigRgbData) {
    transform = cmsCreateTransform(input, format, output, format, INTENT_PERCEPTUAL, flags);
    if (transform && bitsPerChannel == 8 && channels == 4)
      threeChannels = cmsCreateTransform(input, TYPE_BGR_8, output, TYPE_BGR_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC);
  }
  if (input)
    cmsCloseProfile(input);
  if (output)
    cmsCloseProfile(output);
  if (!transform)
    return false;
  auto made = std::make_shared<LittleCmsTransforms>();
  made->transform = transform;
  made->threeChannels = threeChannels;
  kept.transforms = made;
  cmsHTRANSFORM colours = channels == 3 ? transform : threeChannels;
  if (bitsPerChannel == 8 && colours)
    kept.lookups = sharedLookups(from, to, colours);
  KeptTransforms::shared().keep(from, to, bitsPerChannel, channels, kept);
  adopt(kept);
  return true;
}

bool ColourTransform::isValid() const {
  return m_impl != nullptr;
}

bool ColourTransform::apply(ImageBuffer &image) const {
  if (!m_impl || !image.hasPixels() || image.bitsPerChannel != m_impl->bitsPerChannel ||
      image.channels != m_impl->channels || image.width <= 0 || image.height <= 0 ||
      static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height) > image.byteSize)
    return false;
  // Without its cache a transform may be shared by threads, and each row's result is its own.
  runInRowBands(image.height, kMinBandRows, [&](int first, int end) {
    for (int y = first; y < end; ++y)
      m_impl->inPlace(image.row(y), image.width);
  });
  return true;
}

void ColourTransform::applyRows(ImageBuffer &image, int first, int end) const {
  if (!m_impl)
    return;
  for (int y = std::max(first, 0); y < std::min(end, image.height); ++y)
    m_impl->inPlace(image.row(y), image.width);
}

void ColourTransform::applyPixels(const void *in, void *out, int pixelCount) const {
  if (!m_impl || pixelCount <= 0)
    return;
  if (!m_impl->lookups) {
    cmsDoTransform(m_impl->transform, in, out, static_cast<cmsUInt32Number>(pixelCount));
    return;
  }
  if (in != out)
    std::copy_n(static_cast<const std::uint8_t *>(in),
                static_cast<std::size_t>(pixelCount) * static_cast<std::size_t>(m_impl->channels),
                static_cast<std::uint8_t *>(out));
  m_impl->inPlace(out, pixelCount);
}

bool transformImageColour(ImageBuffer &image, const ColourProfileRef &from, const ColourProfileRef &to) {
  ColourTransform transform;
  return transform.create(from, to, image.bitsPerChannel, image.channels) && transform.apply(image);
}
