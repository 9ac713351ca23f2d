/*
 * Resamples the luma of an eye box into an upright gray crop 100 columns wide, taking one source
 * pixel per crop pixel. Beauty_EyeCropHeight gives the row count the caller allocates, and
 * Beauty_FillEyeCrop reads it back from the crop. Upright and upside-down boxes are read row by
 * row through the clamping LumaReader. Quarter turns swap rows and columns and use the unchecked
 * Beauty_ResampleTransposed when the whole box is known to lie inside a plane with one byte per
 * pixel.
 */
#include "faceengine/analysis/eyecrop.h"

#include <algorithm>

namespace {

constexpr std::int32_t kCropWidth = 100;

// The nearest whole index of a non-negative 16.16 position, halves up.
constexpr std::int64_t nearest(std::int64_t v) {
  // Works in half units: 98304 is 1.5, which makes 3 halves, and (3 + 1) >> 1 is 2.
  return ((v >> 15) + 1) >> 1;
}

// Where the luma byte of a pixel lies in the first plane, by format: bytes per pixel and the offset of
// the luma inside a pixel; false for formats whose luma the crop does not read.
bool lumaLayout(BeautyPixelFormat format, std::int32_t *bytesPerPixel, std::int32_t *offset) {
  switch (format) {
  case 0x10200001:
  case 0x20200001:
  case 0x30100001:
  case 0x30200001:
    *bytesPerPixel = 1;
    *offset = 0;
    return true;
  case 0x20000001:
  case 0x20000003:
    *bytesPerPixel = 2;
    *offset = 0;
    return true;
  case 0x20000002:
    *bytesPerPixel = 2;
    *offset = 1;
    return true;
  default:
    return false;
  }
}

// Reads box pixels of the view, clamped to the plane.
struct LumaReader {
  const std::uint8_t *data;
  std::int64_t stride;
  std::int32_t bytesPerPixel;
  std::int32_t offset;
  // The box origin relative to the plane, negative when the box begins outside the view.
  std::int64_t left, top;
  std::int64_t lastColumn, lastRow;

  std::uint8_t at(std::int64_t boxColumn, std::int64_t boxRow) const {
    // Positions beyond the plane repeat its edge pixel, so a box that overhangs the image still
    // fills the crop.
    const std::int64_t x = std::clamp<std::int64_t>(left + boxColumn, 0, lastColumn);
    const std::int64_t y = std::clamp<std::int64_t>(top + boxRow, 0, lastRow);
    return data[y * stride + x * bytesPerPixel + offset];
  }
};

} // namespace

std::int32_t Beauty_EyeCropHeight(std::int32_t w, std::int32_t h) {
  if (w <= 0 || h <= 0)
    return 0;
  // The result is rounded down to an even count: 200 by 120 gives 614, then 59, then 58. A very
  // flat box gives 0: 1000 by 9 ends at 900 >> 10.
  const std::uint64_t ratio = static_cast<std::uint64_t>(h) * 1024u / static_cast<std::uint32_t>(w);
  return static_cast<std::int32_t>(((ratio * 100u) >> 10) & ~std::uint64_t(1));
}

// Each target row walks down one source column. Nothing is checked here: the caller must make sure
// that the positions are not negative and that the rounded ones lie inside the source.
void Beauty_ResampleTransposed(std::int32_t width, std::int32_t height, std::int32_t sourceStride,
                               std::int32_t targetStride, std::int32_t x0, std::int32_t y0,
                               std::int32_t xStep, std::int32_t yStep, const std::uint8_t *source,
                               std::uint8_t *target) {
  std::int32_t x = x0;
  for (std::int32_t j = 0; j < height; ++j, x += xStep) {
    const std::uint8_t *column = source + nearest(x);
    std::uint8_t *row = target + static_cast<std::int64_t>(j) * targetStride;
    std::int32_t y = y0;
    for (std::int32_t i = 0; i < width; ++i, y += yStep)
      row[i] = column[nearest(y) * sourceStride];
  }
}

FaceEngineStatus Beauty_FillEyeCrop(const BeautyImageView *view, const BeautyRect *box, std::int32_t angle,
                                    BeautyImage *crop) {
  if (!view || !box || !crop || !crop->planes[0].data || crop->width != kCropWidth)
    return FaceStatus_BadArgument;
  std::int32_t bytesPerPixel = 0, offset = 0;
  if (!lumaLayout(view->image.format, &bytesPerPixel, &offset))
    return FaceStatus_Unsupported;
  const BeautyPlane &plane = view->image.planes[0];
  if (!plane.data || plane.stride <= 0 || view->image.width == 0 || view->image.height == 0)
    return FaceStatus_BadArgument;
  const std::int64_t w = box->width, h = box->height;
  const std::int64_t rows = crop->height;
  if (w <= 0 || h <= 0 || rows <= 0)
    return FaceStatus_BadArgument;
  // The box is in image coordinates and the plane may start elsewhere: x 300 in a view with origin
  // 256 is column 44.
  const LumaReader luma = {plane.data,
                           plane.stride,
                           bytesPerPixel,
                           offset,
                           static_cast<std::int64_t>(box->x) - view->originX,
                           static_cast<std::int64_t>(box->y) - view->originY,
                           static_cast<std::int64_t>(view->image.width) - 1,
                           static_cast<std::int64_t>(view->image.height) - 1};
  std::uint8_t *out = crop->planes[0].data;
  const std::int64_t outStride = crop->planes[0].stride;
  const std::int32_t rotation = Beauty_RotationClass(angle);

  if (rotation == 0 || rotation == 180) {
    const std::int64_t sx = (w << 16) / kCropWidth, sy = (h << 16) / rows;
    for (std::int64_t j = 0; j < rows; ++j) {
      // At 180 the rows run backwards from the box's lower edge, so the first position is row h
      // itself, just past the box; the clamp keeps it inside the plane. Columns keep their
      // direction.
      const std::int64_t position = rotation == 0 ? j * sy : (h << 16) - j * sy;
      const std::int64_t boxRow = position >> 16;
      for (std::int64_t i = 0; i < kCropWidth; ++i)
        out[j * outStride + i] = luma.at((i * sx) >> 16, boxRow);
    }
    return FaceStatus_Ok;
  }

  // Quarter turns: crop rows run along the box's columns, crop columns along its rows.
  const std::int64_t fx = (w << 16) / rows, gy = (h << 16) / kCropWidth;
  // At 90, crop rows start at the box's right edge and go left while crop columns go down. The
  // other quarter turn starts at the left edge and its columns go up from the bottom.
  const std::int64_t x0 = rotation == 90 ? (w << 16) : 0, xStep = rotation == 90 ? -fx : fx;
  const std::int64_t y0 = rotation == 90 ? 0 : (h << 16), yStep = rotation == 90 ? gy : -gy;
  // Steps may be negative, so the furthest pixel can come from the first or the last position. The
  // nearest one is never below 0, which is why testing the box origin covers that side.
  const std::int64_t lastColumn = nearest(std::max(x0, x0 + (rows - 1) * xStep));
  const std::int64_t lastRow = nearest(std::max(y0, y0 + (kCropWidth - 1) * yStep));
  // The transposed copy counts positions in 32 bits, so box sides of 32768 or more also take the
  // clamped loop.
  const bool inside = bytesPerPixel == 1 && luma.left >= 0 && luma.top >= 0 &&
                      luma.left + lastColumn <= luma.lastColumn && luma.top + lastRow <= luma.lastRow &&
                      (w << 16) <= INT32_MAX && (h << 16) <= INT32_MAX;
  if (inside) {
    Beauty_ResampleTransposed(
        kCropWidth, static_cast<std::int32_t>(rows), plane.stride, static_cast<std::int32_t>(outStride),
        static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(xStep),
        static_cast<std::int32_t>(yStep), plane.data + luma.top * plane.stride + luma.left, out);
    return FaceStatus_Ok;
  }
  // Samples the same positions as the transposed copy, with clamping and any pixel size. The two
  // must stay in step, or crops would change as a box touches the image edge.
  for (std::int64_t j = 0; j < rows; ++j) {
    const std::int64_t boxColumn = nearest(x0 + j * xStep);
    for (std::int64_t i = 0; i < kCropWidth; ++i)
      out[j * outStride + i] = luma.at(boxColumn, nearest(y0 + i * yStep));
  }
  return FaceStatus_Ok;
}
