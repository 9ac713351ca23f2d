#include "faceengine/kit/planeextract.h"

namespace {

// How a sampled column becomes a byte of its row.
enum class ByteRule {
  // The column's own byte.
  Plain,
  // Byte offset of the two-byte pixel (packed 4:2:2 luma).
  PackedLuma,
  // Byte offset of the four-byte group that holds the pixel (packed 4:2:2 chroma).
  PackedGroup,
  // Byte offset of the Cb Cr pair that holds the column (semi-planar 4:2:0).
  ChromaPair,
};

// Where sample (k, j) lies: plane, first column and row, the steps between samples and rows.
// Packed and paired chroma is addressed through the pixel that holds the sampled column, so an odd
// step never mixes Cb and Cr.
struct Addressing {
  int plane;
  std::int64_t column;
  std::int64_t row;
  std::int64_t columnStep;
  std::int64_t rowStep;
  ByteRule rule;
  std::int64_t offset;
};

bool addressFor(BeautyPixelFormat format, int component, const BeautyRect &r, std::int64_t sx,
                std::int64_t sy, Addressing *a) {
  bool cr = component == 2;
  switch (format) {
  case 0x10200001:
    *a = {component, r.x, r.y, sx, sy, ByteRule::Plain, 0};
    return true;
  case 0x20200001:
    if (component == 0)
      *a = {0, r.x, r.y, sx, sy, ByteRule::Plain, 0};
    else
      *a = {component, r.x / 2, r.y, sx / 2, sy, ByteRule::Plain, 0};
    return true;
  case 0x30200001:
    if (component == 0)
      *a = {0, r.x, r.y, sx, sy, ByteRule::Plain, 0};
    else
      *a = {component, r.x / 2, r.y / 2, sx / 2, sy / 2, ByteRule::Plain, 0};
    return true;
  case 0x30100001:
  case 0x30100002:
    if (component == 0)
      *a = {0, r.x, r.y, sx, sy, ByteRule::Plain, 0};
    else
      *a = {1, r.x, r.y / 2, sx, sy / 2, ByteRule::ChromaPair, (cr == (format == 0x30100001)) ? 1 : 0};
    return true;
  case 0x20000001:
    if (component == 0)
      *a = {0, r.x, r.y, sx, sy, ByteRule::PackedLuma, 0};
    else
      *a = {0, r.x, r.y, sx, sy, ByteRule::PackedGroup, cr ? 3 : 1};
    return true;
  case 0x20000002:
    if (component == 0)
      *a = {0, r.x, r.y, sx, sy, ByteRule::PackedLuma, 1};
    else
      *a = {0, r.x, r.y, sx, sy, ByteRule::PackedGroup, cr ? 2 : 0};
    return true;
  default:
    return false;
  }
}

std::uint8_t sampleAt(const std::uint8_t *row, std::int64_t column, const Addressing &a) {
  switch (a.rule) {
  case ByteRule::PackedLuma:
    return row[2 * column + a.offset];
  case ByteRule::PackedGroup:
    return row[(column >> 1) * 4 + a.offset];
  case ByteRule::ChromaPair:
    return row[(column & ~std::int64_t(1)) + a.offset];
  case ByteRule::Plain:
    break;
  }
  return row[column];
}

} // namespace

void Beauty_ExtractPlaneRegion(const BeautyImage *image, int component, const BeautyRect *rect,
                               BeautyImage *target) {
  if (component < 0 || component > 2 || !Beauty_ImageHasLayout(image) || !target || !target->planes[0].data ||
      target->width == 0 || target->height == 0 || target->planes[0].stride != std::int32_t(target->width))
    return;
  BeautyRect r = rect ? *rect : BeautyRect{0, 0, std::int32_t(image->width), std::int32_t(image->height)};
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || std::int64_t(r.x) + r.width > image->width ||
      std::int64_t(r.y) + r.height > image->height)
    return;
  std::int64_t sx = r.width / std::int64_t(target->width);
  std::int64_t sy = r.height / std::int64_t(target->height);
  Addressing a = {};
  if (!addressFor(image->format, component, r, sx, sy, &a))
    return;

  const BeautyPlane &plane = image->planes[a.plane];
  std::uint8_t *out = target->planes[0].data;
  for (std::uint32_t j = 0; j < target->height; ++j) {
    const std::uint8_t *in = plane.data + (a.row + j * a.rowStep) * plane.stride;
    for (std::uint32_t k = 0; k < target->width; ++k)
      out[k] = sampleAt(in, a.column + k * a.columnStep, a);
    out += target->width;
  }
}
