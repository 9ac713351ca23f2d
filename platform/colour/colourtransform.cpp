#include "platform/colour/colourtransform.h"

#include <algorithm>

#include <lcms2.h>

#include "platform/base/imagebuffer.h"
#include "platform/base/rowbands.h"
#include "platform/colour/lcmsprofiles.h"

namespace {

// Rows below which a band is not worth a thread of its own.
constexpr int kMinBandRows = 64;

} // namespace

struct ColourTransform::Impl {
  cmsHTRANSFORM transform = nullptr;
  int bitsPerChannel = 0;
  int channels = 0;
  ~Impl() {
    if (transform)
      cmsDeleteTransform(transform);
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
  cmsHPROFILE input = openColourProfile(from);
  cmsHPROFILE output = openColourProfile(to);
  cmsHTRANSFORM transform = nullptr;
  if (input && output && cmsGetColorSpace(input) == cmsSigRgbData &&
      cmsGetColorSpace(output) == cmsSigRgbData)
    transform = cmsCreateTransform(input, format, output, format, INTENT_PERCEPTUAL, flags);
  if (input)
    cmsCloseProfile(input);
  if (output)
    cmsCloseProfile(output);
  if (!transform)
    return false;
  m_impl = std::make_unique<Impl>();
  m_impl->transform = transform;
  m_impl->bitsPerChannel = bitsPerChannel;
  m_impl->channels = channels;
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
  const cmsHTRANSFORM transform = m_impl->transform;
  runInRowBands(image.height, kMinBandRows, [&](int first, int end) {
    for (int y = first; y < end; ++y)
      cmsDoTransform(transform, image.row(y), image.row(y), static_cast<cmsUInt32Number>(image.width));
  });
  return true;
}

void ColourTransform::applyRows(ImageBuffer &image, int first, int end) const {
  if (!m_impl)
    return;
  for (int y = std::max(first, 0); y < std::min(end, image.height); ++y)
    cmsDoTransform(m_impl->transform, image.row(y), image.row(y), static_cast<cmsUInt32Number>(image.width));
}

void ColourTransform::applyPixels(const void *in, void *out, int pixelCount) const {
  if (m_impl && pixelCount > 0)
    cmsDoTransform(m_impl->transform, in, out, static_cast<cmsUInt32Number>(pixelCount));
}

bool transformImageColour(ImageBuffer &image, const ColourProfileRef &from, const ColourProfileRef &to) {
  ColourTransform transform;
  return transform.create(from, to, image.bitsPerChannel, image.channels) && transform.apply(image);
}
