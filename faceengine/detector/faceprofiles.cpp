/*
 * Sums luma and chroma along the columns and rows of a rectangle of the working image, and follows
 * a face by matching such sums. Tracking squares the search box, profiles a wider band around it
 * into the detector's shared profileBand, lets the aligner place the face's stored profile in that
 * band, and then rebuilds the stored profiles at the new place. Positions stay in 16.16 fixed
 * point until the result is written. The stored profiles are the reference for the search, so they
 * are replaced only after it has ended.
 */
#include "faceengine/detector/faceprofiles.h"

#include <cstring>

#include "faceengine/detector/facedetector.h"
#include "faceengine/kit/faceallocator.h"

namespace {

constexpr std::int64_t kOne = 65536;

// A new data buffer for a profile whose sample count changes, else its own; null when short of memory.
std::int32_t *bufferFor(FaceAllocator *allocator, const ProfileDescriptor *p, std::int32_t n) {
  if (p->data && p->sampleCount == std::uint32_t(n))
    return p->data;
  // Room for three runs of n 32-bit sums: luma first, then Cb, then Cr.
  return static_cast<std::int32_t *>(Beauty_Alloc(allocator, std::uint32_t(n) * 3 * 4));
}

// Gives the profile its buffer (freeing a replaced one) with every sum zeroed.
void take(FaceAllocator *allocator, ProfileDescriptor *p, std::int32_t *data, std::int32_t n) {
  // With an unchanged sample count both pointers are equal, and freeing here would destroy the
  // buffer that is cleared below.
  if (p->data != data)
    Beauty_Free(allocator, p->data);
  p->data = data;
  p->sampleCount = std::uint32_t(n);
  std::memset(data, 0, std::size_t(n) * 3 * 4);
}

// The bilinear value at a 16.16 position of a plane whose samples lie `spacing` bytes apart,
// neighbours clamped to the plane.
std::int32_t sample(const std::uint8_t *plane, std::int32_t width, std::int32_t height, std::int32_t stride,
                    std::int32_t spacing, std::int64_t x, std::int64_t y) {
  x = x < 0 ? 0 : x;
  y = y < 0 ? 0 : y;
  std::int64_t ix = x >> 16, iy = y >> 16;
  std::int64_t fx = x & 0xFFFF, fy = y & 0xFFFF;
  if (ix >= width - 1) {
    ix = width - 1;
    fx = 0;
  }
  if (iy >= height - 1) {
    iy = height - 1;
    fy = 0;
  }
  // A neighbour is read only for a non-zero fraction. The clamps above zero the fraction on the
  // last column and row, so no read passes the plane's end.
  const std::int64_t nx = ix + (fx ? 1 : 0), ny = iy + (fy ? 1 : 0);
  auto at = [&](std::int64_t u, std::int64_t v) { return std::int64_t(plane[v * stride + u * spacing]); };
  const std::int64_t top = at(ix, iy) * (kOne - fx) + at(nx, iy) * fx;
  const std::int64_t bottom = at(ix, ny) * (kOne - fx) + at(nx, ny) * fx;
  // Each of the two weightings adds 16 fraction bits, hence the shift by 32. Halfway between 10
  // and 20 with fy 0, top is 983040, and 983040 * 65536 >> 32 gives 15.
  return std::int32_t((top * (kOne - fy) + bottom * fy) >> 32);
}

void describe(ProfileDescriptor *p, std::int32_t direction, std::int64_t step, const FixedRect &r) {
  p->valid = 1;
  p->direction = direction;
  p->step = std::int32_t(step);
  p->x = std::int32_t(r.x);
  p->y = std::int32_t(r.y);
  p->width = std::int32_t(r.width);
  p->height = std::int32_t(r.height);
}

// Moving a low edge inward also shortens that side, so the opposite edge stays put: with margin 0,
// x -3 and width 10 become x 0 and width 7. A rectangle wholly outside ends with a size of 0,
// which the tracker tests for.
FixedRect clipped(const FixedRect &r, std::int64_t width, std::int64_t height, std::int64_t margin) {
  FixedRect c = r;
  const std::int64_t lowX = margin, lowY = margin;
  const std::int64_t highX = width - margin, highY = height - margin;
  if (c.x < lowX) {
    c.width -= lowX - c.x;
    c.x = lowX;
  }
  if (c.y < lowY) {
    c.height -= lowY - c.y;
    c.y = lowY;
  }
  if (c.x + c.width > highX)
    c.width = highX - c.x;
  if (c.y + c.height > highY)
    c.height = highY - c.y;
  c.width = c.width > 0 ? c.width : 0;
  c.height = c.height > 0 ? c.height : 0;
  return c;
}

// Cuts the longer side and keeps the top-left corner, so the square never leaves the rectangle it
// came from.
FixedRect square(const FixedRect &r) {
  const std::int64_t d = r.width < r.height ? r.width : r.height;
  return FixedRect{r.x, r.y, d, d};
}

} // namespace

std::int32_t FaceDetector_BuildProfiles(FaceDetector *d, ProfileDescriptor *columns, ProfileDescriptor *rows,
                                        std::int32_t columnSamples, std::int32_t rowSamples,
                                        const FixedRect &rect) {
  if (columnSamples <= 0 || rowSamples <= 0)
    return 0;
  // Both buffers first, so that a failure leaves both profiles as they were.
  std::int32_t *columnData = columns ? bufferFor(d->allocator, columns, columnSamples) : nullptr;
  std::int32_t *rowData = rows ? bufferFor(d->allocator, rows, rowSamples) : nullptr;
  // Frees only a buffer allocated in this call; one that is still the profile's own must survive
  // the failure.
  if ((columns && !columnData) || (rows && !rowData)) {
    if (columns && columnData != columns->data)
      Beauty_Free(d->allocator, columnData);
    if (rows && rowData != rows->data)
      Beauty_Free(d->allocator, rowData);
    return 0;
  }
  if (columns)
    take(d->allocator, columns, columnData, columnSamples);
  if (rows)
    take(d->allocator, rows, rowData, rowSamples);
  const DetectorPlane &w = d->workingImage;
  const std::uint8_t *luma = w.data;
  // Cb and Cr alternate in rows as long as the luma rows, which is why they are sampled with the
  // full stride, a spacing of 2 and half the width and height.
  const std::uint8_t *chroma = w.data + std::ptrdiff_t(w.width) * w.height;
  // Samples sit at the start of their cells, so the far edge itself is not sampled: 44 pixels in
  // 22 columns give a step of 2 pixels and a last sample at offset 42.
  const std::int64_t stepX = rect.width / columnSamples, stepY = rect.height / rowSamples;
  for (std::int32_t j = 0; j < rowSamples; ++j) {
    const std::int64_t y = rect.y + j * stepY;
    for (std::int32_t i = 0; i < columnSamples; ++i) {
      const std::int64_t x = rect.x + i * stepX;
      const std::int32_t values[3] = {
          sample(luma, w.width, w.height, w.width, 1, x, y),
          sample(chroma, w.width / 2, w.height / 2, w.width, 2, x / 2, y / 2),
          sample(chroma + 1, w.width / 2, w.height / 2, w.width, 2, x / 2, y / 2),
      };
      for (int c = 0; c < 3; ++c) {
        if (columns)
          columns->data[c * columnSamples + i] += values[c];
        if (rows)
          rows->data[c * rowSamples + j] += values[c];
      }
    }
  }
  if (columns)
    describe(columns, 1, stepX, rect);
  if (rows)
    describe(rows, 0, stepY, rect);
  return 1;
}

std::int32_t FaceDetector_TrackByProfiles(FaceDetector *d, FaceNode *face, const DetectorRegion &search,
                                          DetectorRegion *out) {
  const std::int64_t W = std::int64_t(d->workingImage.width) * kOne,
                     H = std::int64_t(d->workingImage.height) * kOne;
  const FixedRect wanted{search.x * kOne, search.y * kOne, search.width * kOne, search.height * kOne};
  FixedRect s = square(clipped(wanted, W, H, 0));
  if (s.width <= 0)
    return 0;
  const bool known = face->columnProfile.valid && face->rowProfile.valid;
  // Without a miss the search box is taken as it is, and the call only refreshes the reference
  // profiles.
  if (known && face->missedFrames != 0) {
    for (int step = 0; step < 3; ++step) {
      const bool alongX = step != 1;
      const std::int64_t dd = s.width;
      // Half the side in whole sample steps. A band of 2 * dd in 44 samples has the same step as
      // the square's 22, so for an unclipped band the reference starts at band sample 11. For a
      // side of 44 pixels the band starts 22 pixels early and spans 88.
      const std::int64_t lead = (dd / 22) * 11;
      const FixedRect band =
          clipped(alongX ? FixedRect{s.x - lead, s.y, 2 * dd, dd} : FixedRect{s.x, s.y - lead, dd, 2 * dd}, W,
                  H, 2 * kOne);
      if (band.width <= 0 || band.height <= 0)
        break;
      ProfileDescriptor *reference = alongX ? &face->columnProfile : &face->rowProfile;
      const std::int32_t built = alongX
                                     ? FaceDetector_BuildProfiles(d, &d->profileBand, nullptr, 44, 22, band)
                                     : FaceDetector_BuildProfiles(d, nullptr, &d->profileBand, 22, 44, band);
      if (!built)
        return 0;
      DetectorRegion moved{};
      // A failed alignment keeps the position on this axis, and the remaining passes still run.
      if (FaceDetector_AlignProfiles(reference, &d->profileBand, &moved) == ProfileAlignmentFailed)
        continue;
      if (alongX)
        s.x = moved.x;
      else
        s.y = moved.y;
    }
    // The aligned position may reach past the image, so the square is cut again and can come out
    // smaller.
    s = square(clipped(s, W, H, 0));
    if (s.width <= 0)
      return 0;
  }
  if (!FaceDetector_BuildProfiles(d, &face->columnProfile, &face->rowProfile, 22, 22, s))
    return 0;
  *out = DetectorRegion{std::int32_t(s.x >> 16), std::int32_t(s.y >> 16), std::int32_t(s.width >> 16),
                        std::int32_t(s.height >> 16)};
  return 1;
}
