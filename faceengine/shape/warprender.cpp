/*
 * Warps the faces of an image in place, one region per face. Beauty_WarpApplyThreaded ensures the
 * mesh, collects the regions, saves a pristine copy where one region reads from another, and hands
 * each region to renderRegion. That works down the region in strips: it fills the warp's working
 * copy with the source rows, then renderStrip splits the strip into bands for four workers or a
 * pool. The working copy and its origin are shared by the bands, so a strip must be finished
 * before the next one changes them.
 */
#include "faceengine/shape/warprender.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/shape/slimframe.h"
#include "faceengine/shape/warpjobs.h"

namespace {

// The default table. The entries are matched by position, so their order must follow the members
// of BeautyWarpThreading.
const BeautyWarpThreading kKitThreading = {
    &Beauty_WorkerCreate,     &Beauty_WorkerPost,     &Beauty_WorkerWait,     &Beauty_WorkerDestroy,
    &Beauty_WorkerKill,       &Beauty_WorkerPoolCreate, &Beauty_WorkerPoolPost, &Beauty_WorkerPoolStart,
    &Beauty_WorkerPoolWait,   &Beauty_WorkerPoolStop, &Beauty_WorkerPoolDestroy,
};

// Null stands for the default table. Just the pointer is kept, so an installed table must stay
// alive while it is in use.
std::atomic<const BeautyWarpThreading *> g_threading{nullptr};

const BeautyWarpThreading *threading() {
  const BeautyWarpThreading *t = g_threading.load();
  return t ? t : &kKitThreading;
}

// Mesh positions sit up to a pixel off the pixel grid and the displacement rounds through rotations to
// whole pixels: the working copy reaches this far beyond what the displacement itself moves, so that no
// pixel at a strip's or region's edge samples a clamped neighbour.
constexpr std::int32_t kMargin = 2;

// Rounds down for negative values too: a corner at -5 with cells of 8 belongs to cell -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The image (or a copy of part of it) that regions read: the pixel (x, y) of the image is the view's
// first pixel.
struct SourceView {
  const BeautyImage *image;
  std::int32_t x, y;
};

bool halfHeight(BeautyPixelFormat format) {
  return Beauty_FormatFamily(format) == 3;
}

std::uint8_t *rowOf(const BeautyPlane &plane, std::int64_t row) {
  return plane.data + row * plane.stride;
}

// Copies image rows [row, row + count) of columns [x, x + width) (x, row even) from the view into dst
// from dstRow (even) on.
void copyRows(const SourceView &src, BeautyImage *dst, std::int32_t dstRow, std::int32_t row, std::int32_t count,
              std::int32_t x, std::int32_t width) {
  if (count <= 0)
    return;
  const BeautyImage &s = *src.image;
  // Position inside the view. Views start on even rows and columns, so halving these offsets finds
  // the chroma that belongs to the luma.
  const std::int32_t vx = x - src.x, vy = row - src.y;
  auto copyPlane = [&](int p, std::int32_t byteX, std::int32_t bytes, std::int32_t from, std::int32_t to,
                       std::int32_t rows) {
    for (std::int32_t r = 0; r < rows; ++r)
      std::memcpy(rowOf(dst->planes[p], to + r), rowOf(s.planes[p], from + r) + byteX, std::size_t(bytes));
  };
  // An odd width still needs the whole last chroma pair.
  const std::int32_t pairs = (width + 1) / 2;
  switch (dst->format) {
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
    copyPlane(0, 2 * vx, 4 * pairs, vy, dstRow, count);
    break;
  case BeautyFormat_Planar422:
    copyPlane(0, vx, width, vy, dstRow, count);
    copyPlane(1, vx / 2, pairs, vy, dstRow, count);
    copyPlane(2, vx / 2, pairs, vy, dstRow, count);
    break;
  case BeautyFormat_Planar420:
    copyPlane(0, vx, width, vy, dstRow, count);
    // An odd count includes the chroma row of its last luma row: 5 rows from row 4 on need chroma
    // rows 2, 3 and 4.
    copyPlane(1, vx / 2, pairs, vy / 2, dstRow / 2, (count + 1) / 2);
    copyPlane(2, vx / 2, pairs, vy / 2, dstRow / 2, (count + 1) / 2);
    break;
  case BeautyFormat_SemiPlanar420:
    copyPlane(0, vx, width, vy, dstRow, count);
    copyPlane(1, vx, 2 * pairs, vy / 2, dstRow / 2, (count + 1) / 2);
    break;
  default:
    break;
  }
}

// Moves rows [by, by + keep) of the copy to its top (by even).
void moveRowsUp(BeautyImage *copy, std::int32_t by, std::int32_t keep) {
  if (by <= 0 || keep <= 0)
    return;
  const int planes = Beauty_FormatPlaneCount(copy->format);
  for (int p = 0; p < planes; ++p) {
    const bool halved = p > 0 && halfHeight(copy->format);
    const std::int32_t from = halved ? by / 2 : by, rows = halved ? (keep + 1) / 2 : keep;
    // Source and target rows can overlap, which memmove permits and memcpy does not.
    std::memmove(rowOf(copy->planes[p], 0), rowOf(copy->planes[p], from), std::size_t(rows) * copy->planes[p].stride);
  }
}

// Runs exactly four jobs and returns when they are done. The table is fetched once, so workers are
// waited for and destroyed through the same table that created them, even if another is installed
// meanwhile.
void runWorkers(BeautyWarpJobFunction function, BeautyWarpJob *jobs) {
  const BeautyWarpThreading *t = threading();
  BeautyWorker *workers[4] = {};
  int created = 0;
  while (created < 4 && t->workerCreate(&workers[created]) == FaceStatus_Ok)
    ++created;
  // Nothing has been posted yet, so the workers that were created are dropped and the four bands
  // are rendered on the calling thread.
  if (created < 4) {
    for (int i = 0; i < created; ++i)
      t->workerKill(workers[i]);
    for (int i = 0; i < 4; ++i)
      function(&jobs[i]);
    return;
  }
  // Remembers which posts succeeded: those are waited for, and the other bands are rendered here
  // afterwards, so no rows are left out.
  bool posted[4];
  for (int i = 0; i < 4; ++i)
    posted[i] = t->workerPost(workers[i], function, &jobs[i]) == FaceStatus_Ok;
  for (int i = 0; i < 4; ++i)
    if (posted[i])
      t->workerWait(workers[i]);
  for (int i = 0; i < 4; ++i)
    t->workerDestroy(workers[i]);
  for (int i = 0; i < 4; ++i)
    if (!posted[i])
      function(&jobs[i]);
}

void runPool(FaceAllocator *allocator, BeautyWarpJobFunction function, const BeautyWarpJob &job,
             std::int32_t ys, std::int32_t n) {
  const BeautyWarpThreading *t = threading();
  BeautyWorkerPool *pool = nullptr;
  if (t->poolCreate(allocator, &pool) != FaceStatus_Ok)
    pool = nullptr;
  std::int32_t start = ys, index = 0;
  auto band = [&](std::int32_t end) {
    // This job ends with the call, so the table's poolPost has to take over its bytes and must not
    // keep its address.
    BeautyWarpJob b = job;
    b.index = index++;
    b.firstRow = start;
    b.endRow = end;
    start = end;
    // A band the pool cannot take is rendered here; bands never share rows.
    if (!pool || t->poolPost(pool, function, &b, sizeof b) != FaceStatus_Ok)
      function(&b);
  };
  // Bands of about 75 rows whose ends are rounded down to even rows. From row 0 with 160 rows the
  // ends are 74 and 150, and the rest, 150 to 160, forms the last band.
  for (std::int32_t j = 1; j <= n / 75; ++j)
    band((ys + 75 * j) & ~1);
  if (start < ys + n)
    band(ys + n);
  if (!pool)
    return;
  // The bands are waited for before returning, because the caller then moves rows within the copy
  // they read.
  t->poolStart(pool);
  t->poolWait(pool);
  t->poolStop(pool);
  t->poolDestroy(pool);
}

void renderStrip(FaceAllocator *allocator, BeautyWarpJobFunction function, const BeautyWarpJob &job,
                 std::int32_t ys, std::int32_t n) {
  const BeautyPixelFormat format = job.destination->format;
  if (format == BeautyFormat_SemiPlanar420) {
    runPool(allocator, function, job, ys, n);
    return;
  }
  BeautyWarpJob jobs[4];
  for (int i = 0; i < 4; ++i) {
    jobs[i] = job;
    jobs[i].index = i;
    // Quarters of the strip; with fewer than 4 rows some are empty and their loops do nothing.
    // Neighbours round a shared boundary alike, so no row is lost or doubled: 10 rows from row 0
    // split at 2, 5 and 7, and for planar 4:2:0 at 2, 4 and 6. The strip's own first and last rows
    // are not rounded.
    jobs[i].firstRow = ys + ((i * n) >> 2);
    jobs[i].endRow = ys + (((i + 1) * n) >> 2);
    // 4:2:0 bands start on even rows: a chroma row belongs to the band of its first luma row.
    if (format == BeautyFormat_Planar420) {
      if (i > 0)
        jobs[i].firstRow &= ~1;
      if (i < 3)
        jobs[i].endRow &= ~1;
    }
  }
  runWorkers(function, jobs);
}

// A region to render and whether its source rows come from the pristine copy instead of the image
// itself.
struct RegionEntry {
  BeautyRect rect;
  bool fromCopy;
};

// The part of the image a region reads; bottom is exclusive.
struct Window {
  std::int32_t x, width, top, bottom;
};

// Rows widen by the full reach, columns by the margin alone. Region x is even and the margin is 2,
// so the window also starts on a chroma pair: x = 100 and width 200 give 98 and 204.
Window windowOf(const BeautyRect &region, std::int32_t reach, std::int32_t width, std::int32_t height) {
  const std::int32_t x = std::max(region.x - kMargin, 0);
  return {x, std::min(region.x + region.width + kMargin, width) - x, std::max(region.y - reach, 0) & ~1,
          std::min(region.y + region.height + reach, height)};
}

// Ranges are half-open, so rectangles that merely share an edge do not overlap.
bool overlaps(const Window &w, const BeautyRect &r) {
  return w.x < r.x + r.width && r.x < w.x + w.width && w.top < r.y + r.height && r.y < w.bottom;
}

FaceEngineStatus renderRegion(BeautyWarp *warp, BeautyImage *image, const SourceView &src,
                              const BeautyRect &region, std::int32_t reach, BeautyWarpJobFunction function) {
  FaceAllocator *allocator = warp->allocator;
  const std::int32_t H = static_cast<std::int32_t>(image->height);
  const Window window = windowOf(region, reach, static_cast<std::int32_t>(image->width), H);
  const std::int32_t N = Beauty_WarpStripRows(static_cast<std::uint32_t>(region.width), image->format, reach);
  // Room for a full strip and the reach on both sides. Region tops, strip heights and the reach
  // are even, so rounding the copy's top to an even row below adds no row beyond this.
  const std::int32_t capacity = std::min(N + 2 * reach, H);
  BeautyImage &copy = warp->workingCopy;
  const FaceEngineStatus made = Beauty_ImageAlloc(allocator, &copy, static_cast<std::uint32_t>(window.width),
                                                  static_cast<std::uint32_t>(capacity), image->format);
  if (made != FaceStatus_Ok) {
    Beauty_ImageFree(allocator, &copy);
    return made;
  }
  warp->workingX = window.x;
  BeautyWarpJob job{};
  job.warp = warp;
  job.working = &copy;
  job.destination = image;
  job.firstColumn = region.x;
  job.endColumn = region.x + region.width;
  // Image rows the copy holds at the moment; -1 means nothing has been loaded.
  std::int32_t top = -1, bottom = -1;
  for (std::int32_t ys = region.y; ys < region.y + region.height;) {
    const std::int32_t n = std::min(N, region.y + region.height - ys);
    const std::int32_t newTop = std::max(ys - reach, 0) & ~1, newBottom = std::min(ys + n + reach, H);
    std::int32_t fillFrom = newTop;
    if (top >= 0) {
      // Rows above ys were rewritten by the strips before: they come from the copy, never the image.
      const std::int32_t keep = std::min(bottom, newBottom) - newTop;
      if (keep > 0) {
        moveRowsUp(&copy, newTop - top, keep);
        fillFrom = newTop + keep;
      }
    }
    // The first missing row is even unless the copy already ends at the image's last row, and then
    // the count is 0 and nothing is copied.
    copyRows(src, &copy, fillFrom - newTop, fillFrom, newBottom - fillFrom, window.x, window.width);
    top = newTop;
    bottom = newBottom;
    // Limits the copy to the rows loaded for this strip, so that sampling clamps at the last of
    // them and does not read leftovers below.
    copy.height = static_cast<std::uint32_t>(bottom - top);
    warp->workingY = top;
    renderStrip(allocator, function, job, ys, n);
    ys += n;
  }
  // Gives the copy back with the height it was allocated with, then clears it so that the warp
  // keeps no pointers to freed planes.
  copy.height = static_cast<std::uint32_t>(capacity);
  Beauty_ImageFree(allocator, &copy);
  std::memset(static_cast<void *>(&copy), 0, sizeof copy);
  return FaceStatus_Ok;
}

} // namespace

// Passing null brings the default table back.
void Beauty_InstallWarpThreading(const BeautyWarpThreading *threadingTable) {
  g_threading.store(threadingTable);
}

const BeautyWarpThreading *Beauty_KitWarpThreading() {
  return &kKitThreading;
}

// Keeps the strip and its reach within a pixel budget that shrinks with the bytes per pixel: half
// for packed and planar 4:2:2, two thirds for 4:2:0. A packed region 4000 wide gets 1048 / 2 = 524
// rows, and a reach of 12 leaves 500.
std::int32_t Beauty_WarpStripRows(std::uint32_t regionWidth, BeautyPixelFormat format, std::int32_t reach) {
  std::uint32_t s = 4194304u / std::max(regionWidth, 1u);
  if (format == BeautyFormat_YCbYCr || format == BeautyFormat_CbYCrY || format == BeautyFormat_Planar422)
    s /= 2;
  else if (format == BeautyFormat_SemiPlanar420 || format == BeautyFormat_Planar420)
    s = 2 * s / 3;
  const std::int64_t S = s;
  // When the reach alone uses up the budget, strips of 10 rows keep the work going. The result is
  // even in both branches, which keeps later strips on even rows.
  if (2 * std::int64_t(reach) >= S)
    return 10;
  return static_cast<std::int32_t>(std::max<std::int64_t>(10, (S - 2 * std::int64_t(reach)) & ~std::int64_t(1)));
}

bool Beauty_WarpFaceRegion(const BeautyLibrary *library, const BeautyWarp *warp, const BeautyFaceWork &record,
                           std::int32_t imageWidth, std::int32_t imageHeight, BeautyRect *region) {
  BeautySlimFace face;
  if (!Beauty_MapSlimFrame(library, record, &face))
    return false;
  // Bounding box of the four corners, which may be turned with the face; its right and bottom are
  // inclusive.
  std::int64_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  for (const BeautyPoint &p : face.corners) {
    l = std::min<std::int64_t>(l, p.x);
    r = std::max<std::int64_t>(r, p.x);
    t = std::min<std::int64_t>(t, p.y);
    b = std::max<std::int64_t>(b, p.y);
  }
  // Outwards to whole mesh cells, so that every cell a displaced node bends lies inside.
  const std::int64_t cw = Beauty_WarpCellWidth(warp), ch = Beauty_WarpCellHeight(warp);
  // With cells of 2048 (8 pixels), a left or right edge at 21 becomes 16 or 24. A right edge
  // already at 24 moves on to 32, as the cell that starts there is included too.
  if (cw != 0) {
    l = Beauty_RoundShift(floorDiv(l * 256, cw) * cw, 8);
    r = Beauty_RoundShift((floorDiv(r * 256, cw) + 1) * cw, 8);
  }
  if (ch != 0) {
    t = Beauty_RoundShift(floorDiv(t * 256, ch) * ch, 8);
    b = Beauty_RoundShift((floorDiv(b * 256, ch) + 1) * ch, 8);
  }
  l = std::max<std::int64_t>(l, 0);
  t = std::max<std::int64_t>(t, 0);
  r = std::min<std::int64_t>(r, imageWidth - 1);
  b = std::min<std::int64_t>(b, imageHeight - 1);
  const std::int64_t w = r - l + 1, h = b - t + 1;
  if (w <= 0 || h <= 0)
    return false;
  // Scale factors x256 from mesh units to the bound image; equal sizes give 256 and leave the
  // rectangle as it is.
  const std::int64_t sx = (std::uint64_t(std::max(warp->boundWidth, 0)) * 256u) / std::max(warp->width, 1u);
  const std::int64_t sy = (std::uint64_t(std::max(warp->boundHeight, 0)) * 256u) / std::max(warp->height, 1u);
  const std::int64_t lx = (l * sx) >> 8, ty = (t * sy) >> 8;
  // Origin and size are rounded down to even numbers, because the strips and the chroma copies
  // rely on regions made of whole pairs and rows of chroma. A region clipped to nothing is
  // reported as false.
  const std::int64_t X0 = std::max<std::int64_t>(lx, 0) & ~std::int64_t(1);
  const std::int64_t Y0 = std::max<std::int64_t>(ty, 0) & ~std::int64_t(1);
  const std::int64_t Wb =
      std::max<std::int64_t>(std::min<std::int64_t>(lx + ((w * sx) >> 8), imageWidth) - std::max<std::int64_t>(lx, 0), 0) &
      ~std::int64_t(1);
  const std::int64_t Hb =
      std::max<std::int64_t>(std::min<std::int64_t>(ty + ((h * sy) >> 8), imageHeight) - std::max<std::int64_t>(ty, 0), 0) &
      ~std::int64_t(1);
  if (Wb == 0 || Hb == 0)
    return false;
  *region = {static_cast<std::int32_t>(X0), static_cast<std::int32_t>(Y0), static_cast<std::int32_t>(Wb),
             static_cast<std::int32_t>(Hb)};
  return true;
}

FaceEngineStatus Beauty_WarpApplyThreaded(BeautyLibrary *library, BeautyWarp *warp, BeautyImage *image,
                                          BeautyImage *second, void *, void *) {
  if (!library || !warp || !image || !second)
    return FaceStatus_BadArgument;
  const BeautyWarpJobFunction function = Beauty_WarpJobFor(image->format);
  if (!function || !Beauty_ImageHasLayout(image))
    return FaceStatus_BadArgument;
  const std::int32_t W = static_cast<std::int32_t>(image->width), H = static_cast<std::int32_t>(image->height);
  const FaceEngineStatus built = Beauty_WarpEnsureMesh(library, warp, W, H);
  if (built != FaceStatus_Ok)
    return built;
  // Read after the mesh is ensured, since displacing a mesh sets verticalReach. An odd value loses
  // one row to the rounding but the margin more than restores it: 37 becomes 36 + 2 = 38.
  const std::int32_t reach = (std::max(library->verticalReach, 0) & ~1) + kMargin;
  const std::int32_t count = library->work ? library->workCount : 0;
  if (count <= 0)
    return FaceStatus_Ok;
  FaceAllocator *allocator = warp->allocator;
  auto *regions = static_cast<RegionEntry *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(std::uint32_t(count), sizeof(RegionEntry))));
  if (!regions)
    return FaceStatus_OutOfMemory;
  std::int32_t found = 0;
  // A record without a region does not advance found, so the next one reuses its slot and the list
  // has no gaps.
  for (std::int32_t i = 0; i < count; ++i)
    if (Beauty_WarpFaceRegion(library, warp, library->work[i], W, H, &regions[found].rect))
      regions[found++].fromCopy = false;
  // Regions whose source reaches into another region read a copy taken before any region is rendered,
  // so that no pixel is warped twice.
  std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  // Tests each region's reading window against the other regions' rectangles, and gathers the
  // union of the windows that need the copy.
  for (std::int32_t j = 0; j < found; ++j) {
    const Window w = windowOf(regions[j].rect, reach, W, H);
    for (std::int32_t i = 0; i < found; ++i)
      regions[j].fromCopy = regions[j].fromCopy || (i != j && overlaps(w, regions[i].rect));
    if (regions[j].fromCopy) {
      left = std::min(left, w.x);
      right = std::max(right, w.x + w.width);
      top = std::min(top, w.top);
      bottom = std::max(bottom, w.bottom);
    }
  }
  BeautyImage pristine{};
  FaceEngineStatus status = FaceStatus_Ok;
  // Holds only if some region needs the copy; otherwise the bounds still have their starting
  // values.
  if (left < right) {
    status = Beauty_ImageAlloc(allocator, &pristine, static_cast<std::uint32_t>(right - left),
                               static_cast<std::uint32_t>(bottom - top), image->format);
    if (status == FaceStatus_Ok)
      copyRows({image, 0, 0}, &pristine, 0, top, bottom - top, left, right - left);
  }
  // The first failure ends the loop. Regions rendered before it stay warped in the image, while
  // the buffers are freed in either case.
  for (std::int32_t j = 0; status == FaceStatus_Ok && j < found; ++j) {
    const SourceView src = regions[j].fromCopy ? SourceView{&pristine, left, top} : SourceView{image, 0, 0};
    status = renderRegion(warp, image, src, regions[j].rect, reach, function);
  }
  Beauty_ImageFree(allocator, &pristine);
  Beauty_Free(allocator, regions);
  return status;
}
