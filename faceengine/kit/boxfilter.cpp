#include "faceengine/kit/boxfilter.h"

#include <cstring>

namespace {

struct Window {
  std::int64_t radius;
  std::int64_t size;
};

// The three fixed forms of the mean. A window clipped sideways divides exactly. The two reciprocal
// forms are kept bit for bit although, for k = 3 and k = 5, R * k^2 falls short of 2^20 and a
// constant area loses one level per pass (200 becomes 199).
struct Means {
  std::uint32_t fullReciprocal;

  std::uint8_t exact(std::uint32_t sum, std::uint32_t count) const { return std::uint8_t(sum / count); }
  std::uint8_t truncated(std::uint32_t sum, std::uint32_t count) const {
    return std::uint8_t((sum * ((1u << 20) / count)) >> 20);
  }
  std::uint8_t rounded(std::uint32_t sum) const { return std::uint8_t((sum * fullReciprocal) >> 20); }
};

} // namespace

void Beauty_FillRect(const BeautyRect *rect, BeautyImage *image, std::uint8_t value) {
  if (!rect || !image || !image->planes[0].data)
    return;
  std::int64_t x0 = rect->x < 0 ? 0 : rect->x;
  std::int64_t y0 = rect->y < 0 ? 0 : rect->y;
  std::int64_t x1 = std::int64_t(rect->x) + rect->width;
  std::int64_t y1 = std::int64_t(rect->y) + rect->height;
  std::int64_t stride = image->planes[0].stride;
  std::int64_t rowLength = stride < 0 ? -stride : stride;
  if (x1 > rowLength)
    x1 = rowLength;
  if (y1 > image->height)
    y1 = image->height;
  for (std::int64_t y = y0; y < y1 && x0 < x1; ++y)
    std::memset(image->planes[0].data + y * stride + x0, value, std::size_t(x1 - x0));
}

void Beauty_IntegralImage(std::int32_t pitch, const std::uint8_t *data, const BeautyRect *rect,
                          std::uint32_t *table) {
  if (!data || !rect || !table || rect->width <= 0 || rect->height <= 0)
    return;
  std::size_t columns = std::size_t(rect->width) + 1;
  std::memset(table, 0, columns * sizeof *table);
  for (std::int32_t i = 1; i <= rect->height; ++i) {
    const std::uint8_t *row = data + (std::int64_t(rect->y) + i - 1) * pitch + rect->x;
    std::uint32_t *above = table + (i - 1) * columns;
    std::uint32_t *here = table + i * columns;
    std::uint32_t sum = 0;
    here[0] = 0;
    for (std::size_t j = 1; j < columns; ++j) {
      sum += row[j - 1];
      here[j] = above[j] + sum;
    }
  }
}

FaceEngineStatus Beauty_BoxFilter(FaceAllocator *allocator, BeautyImage *image, const BeautyRect *rect,
                                  std::int32_t t) {
  if (!image || !image->planes[0].data || image->width == 0 || image->height == 0)
    return FaceStatus_BadArgument;
  const std::int64_t W = image->width;
  const std::int64_t H = image->height;
  BeautyRect area = rect ? *rect : BeautyRect{0, 0, std::int32_t(W), std::int32_t(H)};
  if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
      area.x + std::int64_t(area.width) > W || area.y + std::int64_t(area.height) > H ||
      std::int64_t(image->planes[0].stride) < W)
    return FaceStatus_BadArgument;
  if (t < 2)
    return FaceStatus_Ok;
  if (!allocator)
    return FaceStatus_BadArgument;

  // A window wider than the plane reaches the same pixels as one just covering it: every window is
  // clipped on both sides and takes the exact mean, so the radius stops at the plane.
  std::int64_t radius = t >> 1;
  std::int64_t planeSide = W > H ? W : H;
  if (radius > planeSide)
    radius = planeSide;
  const Window window = {radius, 2 * radius + 1};

  // The table spans the columns the windows reach and keeps the last k + 1 of its rows in a ring.
  std::int64_t spanStart = area.x - radius < 0 ? 0 : area.x - radius;
  std::int64_t spanEnd = area.x + std::int64_t(area.width) - 1 + radius;
  if (spanEnd > W - 1)
    spanEnd = W - 1;
  std::int64_t columns = spanEnd - spanStart + 2;
  std::int64_t ringRows = (window.size < H ? window.size : H) + 1;
  std::uint32_t bytes =
      Beauty_AllocSize(std::uint64_t(columns) * std::uint64_t(ringRows), sizeof(std::uint32_t));
  auto *ring = bytes ? static_cast<std::uint32_t *>(Beauty_Alloc(allocator, bytes)) : nullptr;
  if (!ring)
    return FaceStatus_OutOfMemory;

  std::uint8_t *plane = image->planes[0].data;
  const std::int64_t pitch = W;
  Means means = {0};
  if (window.size <= W && window.size <= H)
    means.fullReciprocal =
        std::uint32_t(((std::uint64_t(1) << 21) / std::uint64_t(window.size * window.size) + 1) >> 1);

  // Table row i sums source rows firstRow .. firstRow + i - 1; rows are added before any row they
  // cover is written, so every mean comes from unfiltered pixels.
  const std::int64_t firstRow = area.y - radius < 0 ? 0 : area.y - radius;
  std::int64_t tableRows = 1;
  std::memset(ring, 0, std::size_t(columns) * sizeof *ring);
  auto tableRow = [&](std::int64_t i) { return ring + (i % ringRows) * columns; };

  for (std::int64_t Y = area.y; Y < area.y + area.height; ++Y) {
    std::int64_t top = Y - radius < 0 ? 0 : Y - radius;
    std::int64_t bottom = Y + radius > H - 1 ? H - 1 : Y + radius;
    while (tableRows <= bottom + 1 - firstRow) {
      const std::uint8_t *source = plane + (firstRow + tableRows - 1) * pitch + spanStart;
      const std::uint32_t *above = tableRow(tableRows - 1);
      std::uint32_t *here = tableRow(tableRows);
      std::uint32_t sum = 0;
      here[0] = 0;
      for (std::int64_t j = 1; j < columns; ++j) {
        sum += source[j - 1];
        here[j] = above[j] + sum;
      }
      ++tableRows;
    }
    const std::uint32_t *upper = tableRow(top - firstRow);
    const std::uint32_t *lower = tableRow(bottom + 1 - firstRow);
    bool clippedVertically = Y < radius || Y > H - 1 - radius;
    std::uint32_t rowCount = std::uint32_t(bottom - top + 1);
    std::uint8_t *out = plane + Y * pitch;
    for (std::int64_t X = area.x; X < area.x + area.width; ++X) {
      std::int64_t left = X - radius < 0 ? 0 : X - radius;
      std::int64_t right = X + radius > W - 1 ? W - 1 : X + radius;
      std::int64_t a = left - spanStart;
      std::int64_t b = right + 1 - spanStart;
      std::uint32_t sum = lower[b] - lower[a] - upper[b] + upper[a];
      std::uint32_t count = std::uint32_t(right - left + 1) * rowCount;
      if (X < radius || X > W - 1 - radius)
        out[X] = means.exact(sum, count);
      else if (clippedVertically)
        out[X] = means.truncated(sum, count);
      else
        out[X] = means.rounded(sum);
    }
  }
  Beauty_Free(allocator, ring);
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_BoxFilterRepeat(FaceAllocator *allocator, BeautyImage *image, std::int32_t t,
                                        std::int32_t count) {
  if (t <= 1)
    return FaceStatus_Ok;
  for (std::int32_t pass = 0; pass < count; ++pass) {
    FaceEngineStatus status = Beauty_BoxFilter(allocator, image, nullptr, t);
    if (status != FaceStatus_Ok)
      return status;
  }
  return FaceStatus_Ok;
}
