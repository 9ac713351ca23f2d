/*
 * Cuts a width by height plane of one component (0 luma, 1 U, 2 V) out of an image, turned about a
 * centre and sampled at the nearest pixel. The entry point checks format and planes, allocates and
 * fills the buffer, then walks it in Q16 steps while the reader maps each full-size position to
 * the byte that holds the component. The buffer passes to the caller, who frees it through the
 * same allocator.
 */
#include <algorithm>
#include <cstring>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"

namespace {

// Where component c of pixel (x, y) lies: a plane, a byte column and a row, or no plane. Chroma
// positions stay inside the chroma plane's samples ((W + 1) / 2 by (H + 1) / 2 for the halved
// families), so odd sizes never read past it.
struct ComponentReader {
  const BeautyImage &image;
  std::int32_t component;

  // Takes full-size image coordinates, already checked against the image by the caller; only the
  // halved chroma positions are clamped here.
  std::uint8_t at(std::int32_t x, std::int32_t y) const {
    const BeautyPixelFormat format = image.format;
    if (component == 0 || format == BeautyFormat_Gray)
      return byte(image.planes[0], x, y);
    const std::int32_t chromaColumns = static_cast<std::int32_t>((image.width + 1) / 2);
    const std::int32_t chromaRows = static_cast<std::int32_t>((image.height + 1) / 2);
    switch (format) {
    case BeautyFormat_Planar444:
      return byte(image.planes[component], x, y);
    case BeautyFormat_Planar422:
      return byte(image.planes[component], std::min(x / 2, chromaColumns - 1), y);
    case BeautyFormat_Planar420:
      return byte(image.planes[component], std::min(x / 2, chromaColumns - 1),
                  std::min(y / 2, chromaRows - 1));
    // Only the two semi-planar formats get here, as hasRule turns unknown ones away beforehand.
    default: {
      // Interleaved pairs, U first or (swapped) V first.
      const bool uFirst = format == BeautyFormat_SemiPlanar420;
      // For x = 5 and component 2 the pair is 2: U first reads byte 5, V first reads byte 4.
      const std::int32_t second = (component == 2) == uFirst ? 1 : 0;
      return byte(image.planes[1], 2 * std::min(x / 2, chromaColumns - 1) + second,
                  std::min(y / 2, chromaRows - 1));
    }
    }
  }

  static std::uint8_t byte(const BeautyPlane &plane, std::int32_t column, std::int32_t row) {
    // Widened before the multiplication, so that a large row times stride does not overflow 32
    // bits.
    return plane.data[static_cast<std::int64_t>(row) * plane.stride + column];
  }
};

bool hasRule(BeautyPixelFormat format) {
  switch (format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_SemiPlanar420Swapped:
  case BeautyFormat_Planar420:
  case BeautyFormat_Gray:
    return true;
  default:
    return false;
  }
}

} // namespace

FaceEngineStatus Beauty_ExtractRotatedPlane(std::int32_t component, FaceAllocator *allocator,
                                            const BeautyImage *image, const std::int32_t *centre,
                                            const std::int32_t *size, std::int32_t angle, std::int32_t scale,
                                            std::uint8_t **output) {
  // On each failure return *output is left untouched.
  if (!output || !allocator || !image || !centre || !size)
    return FaceStatus_BadArgument;
  if (!hasRule(image->format))
    return FaceStatus_Unsupported;
  // A gray image has no chroma to cut out.
  if (component < 0 || component > 2 || (image->format == BeautyFormat_Gray && component != 0))
    return FaceStatus_BadArgument;
  const bool semiPlanar =
      image->format == BeautyFormat_SemiPlanar420 || image->format == BeautyFormat_SemiPlanar420Swapped;
  // Both semi-planar chroma components share plane 1, so plane 2 need not be set for them.
  const int plane = component == 0 ? 0 : semiPlanar ? 1 : component;
  if (!image->planes[0].data || !image->planes[plane].data)
    return FaceStatus_BadArgument;
  const std::int32_t width = size[0], height = size[1];
  // Tested before the casts, since a negative size would turn into a huge unsigned one.
  const std::uint32_t bytes = width > 0 && height > 0 ? Beauty_AllocSize(static_cast<std::uint64_t>(width),
                                                                         static_cast<std::uint64_t>(height))
                                                      : 0;
  auto *buffer = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, bytes));
  if (!buffer)
    return FaceStatus_OutOfMemory;
  // 128 is neutral chroma; pixels that fall outside the image keep this fill.
  std::memset(buffer, image->format == BeautyFormat_Gray ? 0 : 128, bytes);

  // Any angle: the table index is taken of the angle brought into -179..180 first.
  const int k = Beauty_FiveDegreeIndex(angle);
  const std::int64_t c = Beauty_CosQ16[k], s = Beauty_SinQ16[k];
  const ComponentReader reader = {*image, component};
  const std::int64_t imageWidth = image->width, imageHeight = image->height;
  // Starts at the offset of the top left pixel, chosen so that t and u are both exactly 0 at
  // column width / 2, row height / 2, which lands on the centre.
  std::int64_t rowT = -(width / 2) * c - (height / 2) * s, rowU = (width / 2) * s - (height / 2) * c;
  for (std::int32_t i = 0; i < height; ++i, rowT += s, rowU += c) {
    std::int64_t t = rowT, u = rowU;
    std::uint8_t *out = buffer + static_cast<std::int64_t>(i) * width;
    for (std::int32_t j = 0; j < width; ++j, t += c, u -= s) {
      // The centre is in units of scale image pixels: with scale 2, a centre column of 100 reads
      // image column 200, and at angle 0 the next output pixel reads 202.
      const std::int64_t xs = scale * (centre[0] + Beauty_RoundShift(t, 16));
      const std::int64_t ys = scale * (centre[1] + Beauty_RoundShift(u, 16));
      if (xs >= 0 && xs < imageWidth && ys >= 0 && ys < imageHeight)
        out[j] = reader.at(static_cast<std::int32_t>(xs), static_cast<std::int32_t>(ys));
    }
  }
  *output = buffer;
  return FaceStatus_Ok;
}
