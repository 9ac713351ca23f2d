#include "faceengine/detector/smallfacepass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

constexpr std::int32_t FrontalWindow = 22;
// Summed scores a face needs: below the scan's 350, as the windows here are the picture's own pixels,
// not a reduced copy's. At 150 the face-free and animal photos show no face.
constexpr std::int32_t ConfirmThreshold = 150;
// Rolls the frontal model is walked at on a mark, upright first: it takes faces within about ten
// degrees of upright, and a crop of the mark turned by 15 or 30 degrees either way stands more tilted
// faces upright (on the pasted small faces of the fidelity bench, 6 of 30 found only so).
constexpr std::int32_t kRolls[] = {0, 15, -15, 30, -30};

// Whether two boxes share more than a fifth of the smaller one.
bool overlaps(const DetectorRegion &a, const DetectorRegion &b) {
  const std::int64_t ox = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const std::int64_t oy = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  const std::int64_t smaller = std::min(std::int64_t(a.width) * a.height, std::int64_t(b.width) * b.height);
  return ox > 0 && oy > 0 && 5 * ox * oy > smaller;
}

struct Mark {
  DetectorRegion box;
  std::int32_t score;
};

// One buffer from the allocator, freed with the holder.
template <typename T> struct Buffer {
  Buffer(FaceAllocator *a, std::uint64_t count)
      : allocator(a), data(static_cast<T *>(Beauty_Alloc(a, Beauty_AllocSize(count, sizeof(T))))) {}
  ~Buffer() { Beauty_Free(allocator, data); }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;
  FaceAllocator *allocator;
  T *data;
};

// Whether a Cb, Cr pair is skin-coloured: the usual box of skin chroma, wide enough for dark skin.
bool skinChroma(std::uint8_t cb, std::uint8_t cr) {
  return cb >= 77 && cb <= 127 && cr >= 133 && cr <= 173;
}

// The chroma rows of a picture: from its planes, or read a row at a time into rows of its own.
class ChromaRows {
public:
  ChromaRows(FaceAllocator *allocator, const SmallFacePicture &picture)
      : m_picture(picture), m_planes(picture.cb && picture.cr), m_half((picture.width + 1) / 2),
        m_rows(allocator, m_planes ? 1 : 2 * std::uint64_t(m_half)) {}
  bool present() const { return m_planes || m_picture.readChroma; }
  bool ready() const { return m_rows.data != nullptr; }
  // Row y's Cb and Cr samples, valid until the next row is asked for.
  void row(std::int32_t y, const std::uint8_t **cb, const std::uint8_t **cr) {
    if (m_planes) {
      *cb = m_picture.cb + std::ptrdiff_t(y) * m_picture.chromaStride;
      *cr = m_picture.cr + std::ptrdiff_t(y) * m_picture.chromaStride;
      return;
    }
    m_picture.readChroma(m_picture.context, y, m_rows.data, m_rows.data + m_half);
    *cb = m_rows.data;
    *cr = m_rows.data + m_half;
  }

private:
  const SmallFacePicture &m_picture;
  bool m_planes;
  std::int32_t m_half;
  Buffer<std::uint8_t> m_rows;
};

// Whether the chroma holds colour (a spread of more than 19 in either component, as the detector's
// colour statistics have it): a grey photo has none to tell skin by.
bool hasColour(const SmallFacePicture &picture, ChromaRows &chroma) {
  if (!chroma.present())
    return false;
  std::uint8_t low[2] = {255, 255}, high[2] = {0, 0};
  for (std::int32_t y = 0; y < picture.height / 2; y += 8) {
    const std::uint8_t *cb = nullptr, *cr = nullptr;
    chroma.row(y, &cb, &cr);
    for (std::int32_t x = 0; x < picture.width / 2; x += 8) {
      const std::uint8_t v[2] = {cb[x], cr[x]};
      for (int c = 0; c < 2; ++c) {
        low[c] = std::min(low[c], v[c]);
        high[c] = std::max(high[c], v[c]);
      }
    }
  }
  return high[0] - low[0] > 19 || high[1] - low[1] > 19;
}

template <typename T>
T boxOf(const T *integral, std::int32_t stride, std::int32_t x, std::int32_t y, std::int32_t n) {
  const T *top = integral + std::ptrdiff_t(y) * stride + x, *bottom = top + std::ptrdiff_t(n) * stride;
  return bottom[n] - bottom[0] - top[n] + top[0];
}

// Windows up to this side may keep their squared sums in cells of 32 bits: a window's sum of squares
// lies between S^2 / area and 255 S, a span below 2^32 for every window this small, so its sum taken
// modulo 2^32 tells the whole.
constexpr std::int32_t kNarrowSquaresWindow = SmallFaceNarrowSquaresWindow;
static_assert(std::uint64_t(255 * 255) * kNarrowSquaresWindow * kNarrowSquaresWindow / 4 <
                  (std::uint64_t(1) << 32),
              "the span of a window's sum of squares must fit 32 bits");

// A window's sum of squares from its integral box and its exact sum S.
std::int64_t squaresOf(std::uint64_t box, std::int64_t, std::int64_t) {
  return std::int64_t(box);
}
std::int64_t squaresOf(std::uint32_t box, std::int64_t S, std::int64_t area) {
  return FaceDetector_WindowSquares(box, S, area);
}

// 1024 / the standard deviation of the window, or 0 for windows too flat or too harsh to judge, as the
// scan's contrast check has them.
template <typename Square>
std::int32_t windowNormaliser(const std::uint32_t *sums, const Square *squares, std::int32_t stride,
                              std::int32_t x, std::int32_t y, std::int32_t n, std::int64_t area) {
  const std::int64_t S = boxOf(sums, stride, x, y, n);
  const std::int64_t Q = squaresOf(boxOf(squares, stride, x, y, n), S, area);
  // area^2 x variance.
  const std::int64_t spread = Q * area - S * S;
  if (spread <= 16 * area * area)
    return 0;
  const std::int32_t normaliser = std::int32_t(1024.0 * double(area) / std::sqrt(double(spread)));
  return normaliser < 14 ? 0 : normaliser;
}

// The cascade's score of the window, or -1, through the model's plan when it has one.
std::int32_t walk(CascadePlanCache **cache, FaceAllocator *allocator, const WindowContext *context,
                  const CascadeModel *model) {
  if (CascadePlan *plan = FaceDetector_FindPlan(cache, allocator, context, model))
    return FaceDetector_WalkPlan(*cache, plan, context, model);
  return FaceDetector_EvaluateCascade(context, model);
}

enum : std::int32_t { MaxBlobs = SmallFaceMaxBlobs };

// Adds a skin window to the blob it overlaps by more than 40 % of both boxes, or starts one. The newest
// blobs are looked at first: a window mostly joins the one its neighbour in the row started.
void addWindow(SmallFaceBlob *blobs, std::int32_t *count, const DetectorRegion &box, std::int32_t contrast) {
  for (std::int32_t i = *count - 1; i >= 0; --i) {
    SmallFaceBlob &g = blobs[i];
    const std::int64_t ox = std::min(g.box.x + g.box.width, box.x + box.width) - std::max(g.box.x, box.x);
    const std::int64_t oy = std::min(g.box.y + g.box.height, box.y + box.height) - std::max(g.box.y, box.y);
    if (ox > 0 && oy > 0 && 10 * ox * oy > 4 * std::int64_t(g.box.width) * g.box.height &&
        10 * ox * oy > 4 * std::int64_t(box.width) * box.height) {
      // The blob's box is its window standing out most.
      if (contrast > g.contrast)
        g = SmallFaceBlob{box, contrast};
      return;
    }
  }
  if (*count < MaxBlobs)
    blobs[(*count)++] = SmallFaceBlob{box, contrast};
}

// A skin window of one size, in chroma pixels.
struct SkinWindow {
  std::int32_t x, y, contrast;
};

// The skin windows of one size in the order they are found: rows top to bottom, each left to right.
struct SizeWindows {
  std::int32_t n, step, nextY;
  SkinWindow *windows;
  std::int32_t count, capacity;
};

bool append(FaceAllocator *allocator, SizeWindows &size, const SkinWindow &window) {
  if (size.count == size.capacity) {
    const std::int32_t capacity = std::max(256, 2 * size.capacity);
    auto *grown =
        static_cast<SkinWindow *>(Beauty_Alloc(allocator, Beauty_AllocSize(capacity, sizeof(SkinWindow))));
    if (!grown)
      return false;
    std::copy_n(size.windows, size.count, grown);
    Beauty_Free(allocator, size.windows);
    size.windows = grown;
    size.capacity = capacity;
  }
  size.windows[size.count++] = window;
  return true;
}

// A skin integral box's count from its corners: the cells hold the integral modulo 2^bits, which gives
// the count whole for every box of fewer pixels than that.
template <typename Cell>
std::int64_t boxCount(const Cell *top, const Cell *bottom, std::int32_t x0, std::int32_t x1) {
  return Cell(bottom[x1] - bottom[x0] - top[x1] + top[x0]);
}

// The skin windows of every size, found as the skin integral is made one row at a time into a ring of
// ringRows rows of w + 1 cells; 0, or -3 when memory runs out.
template <typename Cell>
std::int32_t scanSkinWindows(FaceAllocator *allocator, const SmallFacePicture &picture, std::int32_t w,
                             std::int32_t h, std::int32_t ringRows, SizeWindows *sizes,
                             std::int32_t sizeCount) {
  const std::int32_t stride = w + 1;
  Buffer<Cell> skin(allocator, std::uint64_t(stride) * std::uint64_t(ringRows));
  if (!skin.data)
    return FaceStatus_OutOfMemory;
  ChromaRows chroma(allocator, picture);
  if (!chroma.ready())
    return FaceStatus_OutOfMemory;
  auto row = [&](std::int32_t k) { return skin.data + std::ptrdiff_t(k % ringRows) * stride; };
  std::fill(skin.data, skin.data + stride, Cell(0));
  for (std::int32_t k = 0; k <= h; ++k) {
    if (k > 0) {
      const std::int32_t y = k - 1;
      const std::uint8_t *cb = nullptr, *cr = nullptr;
      chroma.row(y, &cb, &cr);
      const Cell *above = row(y);
      Cell *here = row(k);
      here[0] = 0;
      std::uint32_t run = 0;
      for (std::int32_t x = 0; x < w; ++x) {
        run += skinChroma(cb[x], cr[x]) ? 1 : 0;
        here[x + 1] = Cell(above[x + 1] + run);
      }
    }
    // Every size's rows of windows whose ring ends on this integral row.
    for (std::int32_t s = 0; s < sizeCount; ++s) {
      SizeWindows &size = sizes[s];
      const std::int32_t n = size.n, r = n / 2;
      const std::int64_t area = std::int64_t(n) * n;
      for (; size.nextY + n <= h && std::min(h, size.nextY + n + r) <= k; size.nextY += size.step) {
        const std::int32_t y = size.nextY;
        const std::int32_t oy0 = std::max(0, y - r), oy1 = std::min(h, y + n + r);
        const Cell *top = row(y), *bottom = row(y + n);
        const Cell *outerTop = row(oy0), *outerBottom = row(oy1);
        for (std::int32_t x = 0; x + n <= w; x += size.step) {
          const std::int64_t inside = boxCount(top, bottom, x, x + n);
          if (20 * inside < 9 * area)
            continue;
          const std::int32_t ox0 = std::max(0, x - r), ox1 = std::min(w, x + n + r);
          const std::int64_t outer = boxCount(outerTop, outerBottom, ox0, ox1);
          const std::int64_t ring = std::int64_t(ox1 - ox0) * (oy1 - oy0) - area;
          if (ring <= 0 || 20 * (outer - inside) > 7 * ring)
            continue;
          // How much more skin the window holds than its ring, in thousandths.
          const std::int32_t contrast = std::int32_t(inside * 1000 / area - (outer - inside) * 1000 / ring);
          if (!append(allocator, size, SkinWindow{x, y, contrast}))
            return FaceStatus_OutOfMemory;
        }
      }
    }
  }
  return 0;
}

} // namespace

// Skin windows of the chroma planes from half of `smallest` to half of `largest`, a quarter of the
// window apart, that are mostly skin inside and mostly not in a ring of half the window around them;
// blobs of such windows, size by size, in picture pixels. The skin integral is made one row at a time
// into a ring of the rows the largest window and its ring span, never whole, in cells of 2 bytes where
// every window's sums fit them (4 otherwise); every size takes its windows' rows as the ring reaches
// them, and the blobs are made from the windows afterwards, in the order of sizes, rows and columns.
std::int32_t FaceDetector_FindSkinBlobs(FaceAllocator *allocator, const SmallFacePicture *picture,
                                        std::int32_t smallest, std::int32_t largest, SmallFaceBlob *blobs) {
  if (!allocator || !picture || ((!picture->cb || !picture->cr) && !picture->readChroma) || !blobs)
    return FaceStatus_BadArgument;
  const std::int32_t w = picture->width / 2, h = picture->height / 2;
  std::int32_t sizeCount = 0, largestWindow = 0;
  for (std::int32_t n = std::max(4, smallest / 2); n <= largest / 2 && n < std::min(w, h);
       n = std::max(n + 1, n * 6 / 5)) {
    ++sizeCount;
    largestWindow = n;
  }
  if (sizeCount == 0)
    return 0;
  Buffer<SizeWindows> sizes(allocator, std::uint64_t(sizeCount));
  if (!sizes.data)
    return FaceStatus_OutOfMemory;
  {
    std::int32_t i = 0;
    for (std::int32_t n = std::max(4, smallest / 2); i < sizeCount; n = std::max(n + 1, n * 6 / 5))
      sizes.data[i++] = SizeWindows{n, std::max(2, n / 4), 0, nullptr, 0, 0};
  }
  struct Release {
    FaceAllocator *allocator;
    SizeWindows *sizes;
    std::int32_t count;
    ~Release() {
      for (std::int32_t i = 0; i < count; ++i)
        Beauty_Free(allocator, sizes[i].windows);
    }
  } release{allocator, sizes.data, sizeCount};
  // A window of n and its ring of n / 2 span at most 2 n + 1 integral rows.
  const std::int32_t ringRows = std::min(h + 1, 2 * largestWindow + 2);
  // A window and its ring cover at most 2 n x 2 n chroma pixels: below 2^16 for every window up to 127,
  // whose sums then come out whole from cells of 16 bits.
  const std::int32_t scanned =
      2 * largestWindow < 256
          ? scanSkinWindows<std::uint16_t>(allocator, *picture, w, h, ringRows, sizes.data, sizeCount)
          : scanSkinWindows<std::uint32_t>(allocator, *picture, w, h, ringRows, sizes.data, sizeCount);
  if (scanned < 0)
    return scanned;
  std::int32_t count = 0;
  for (std::int32_t s = 0; s < sizeCount; ++s) {
    const SizeWindows &size = sizes.data[s];
    for (std::int32_t i = 0; i < size.count; ++i) {
      const SkinWindow &window = size.windows[i];
      addWindow(blobs, &count, DetectorRegion{2 * window.x, 2 * window.y, 2 * size.n, 2 * size.n},
                window.contrast);
    }
  }
  return count;
}

namespace {

// Marks in picture pixels, the likeliest first; their count or a negative status.
std::int32_t findMarks(FaceAllocator *allocator, const SmallFacePicture &picture, std::int32_t smallest,
                       std::int32_t largest, const DetectorRegion *known, std::int32_t knownCount,
                       Mark *marks) {
  ChromaRows chroma(allocator, picture);
  if (!chroma.ready())
    return FaceStatus_OutOfMemory;
  if (!hasColour(picture, chroma))
    return 0;
  Buffer<SmallFaceBlob> blobs(allocator, MaxBlobs);
  if (!blobs.data)
    return FaceStatus_OutOfMemory;
  const std::int32_t blobCount =
      FaceDetector_FindSkinBlobs(allocator, &picture, smallest, largest, blobs.data);
  if (blobCount < 0)
    return blobCount;
  std::int32_t count = 0;
  for (std::int32_t g = 0; g < blobCount; ++g) {
    const DetectorRegion &box = blobs.data[g].box;
    bool held = false;
    for (std::int32_t i = 0; i < knownCount && !held; ++i)
      held = overlaps(box, known[i]);
    if (held)
      continue;
    // The blobs standing out most from their ring first; past the capacity the weakest goes.
    const std::int32_t weight = blobs.data[g].contrast;
    std::int32_t at = std::min<std::int32_t>(count, SmallFaceMaxMarks - 1);
    if (count == SmallFaceMaxMarks && marks[at].score >= weight)
      continue;
    while (at > 0 && marks[at - 1].score < weight) {
      marks[at] = marks[at - 1];
      --at;
    }
    marks[at] = Mark{box, weight};
    count = std::min<std::int32_t>(count + 1, SmallFaceMaxMarks);
  }
  return count;
}

// Integral buffers of the crops around the marks, side + 1 elements a row, and the scratch of their
// window walks. Squared sums take cells of 32 bits where every window is narrow enough for them.
template <typename Square> struct ConfirmIntegrals {
  std::int32_t side;
  Buffer<std::uint32_t> *sums;
  Buffer<Square> *squares;
  // One row of a turned crop.
  Buffer<std::uint8_t> *row;
  // A byte per window place of one size, and the places waiting for their walks.
  Buffer<std::uint8_t> *visited;
  Buffer<std::int32_t> *pending;
};

// The luma of a region of the picture, the whole plane or a part read for one mark: pixel (x, y) of
// the picture lies at origin + offset(x, y).
struct LumaView {
  const std::uint8_t *origin;
  std::int32_t left, top, stride;
  std::ptrdiff_t offset(std::int32_t x, std::int32_t y) const {
    return std::ptrdiff_t(y - top) * stride + (x - left);
  }
};

// The crop of the picture that the windows around a mark cover, and the window sides they take.
struct MarkCrop {
  std::int32_t minSide, maxSide, x0, y0, w, h;
};

MarkCrop cropOf(const SmallFacePicture &picture, const Mark &mark, std::int32_t smallest,
                std::int32_t largest, std::int32_t side) {
  const std::int32_t m = mark.box.width;
  const std::int32_t minSide = std::max({FrontalWindow, smallest * 7 / 8, m * 3 / 4});
  const std::int32_t maxSide = std::max(minSide, std::min(largest * 5 / 4, m * 3 / 2));
  const std::int32_t reach = maxSide / 3;
  const std::int32_t x0 = std::max(0, mark.box.x - reach), y0 = std::max(0, mark.box.y - reach);
  const std::int32_t x1 = std::min(picture.width, mark.box.x + m + reach);
  const std::int32_t y1 = std::min(picture.height, mark.box.y + mark.box.height + reach);
  // One stride for every crop, so that the plans of a window size serve every mark.
  return {minSide, maxSide, x0, y0, std::min(x1 - x0, side), std::min(y1 - y0, side)};
}

// Window sides from 22 up by a tenth, the same for every mark: the first of minSide or more, and the
// one after n.
std::int32_t nextWindow(std::int32_t n) {
  return std::max(n + 1, n * 11 / 10);
}
std::int32_t firstWindow(std::int32_t minSide) {
  std::int32_t n = FrontalWindow;
  while (n < minSide)
    n = nextWindow(n);
  return n;
}

// The most places a window size of the crop has, a tenth of the window apart.
std::uint64_t placesOf(const MarkCrop &crop) {
  std::uint64_t most = 0;
  if (crop.w < crop.minSide || crop.h < crop.minSide)
    return most;
  for (std::int32_t n = firstWindow(crop.minSide); n <= crop.maxSide && n <= std::min(crop.w, crop.h);
       n = nextWindow(n)) {
    const std::int32_t step = std::max(1, n / 10);
    most = std::max(most, std::uint64_t((crop.w - n) / step + 1) * std::uint64_t((crop.h - n) / step + 1));
  }
  return most;
}

// The crop's row y (x0, y0 its top-left corner in the picture) turned by the roll about (cx, cy),
// sampled bilinearly in Q8 with the nearest edge pixel standing in outside the picture.
void turnedRow(const SmallFacePicture &picture, const LumaView &luma, std::int32_t x0, std::int32_t y,
               std::int32_t w, std::int32_t cx, std::int32_t cy, std::int64_t cosine, std::int64_t sine,
               std::uint8_t *out) {
  const std::int64_t dy = y - cy;
  const std::int32_t W = picture.width, H = picture.height;
  for (std::int32_t x = 0; x < w; ++x) {
    const std::int64_t dx = x0 + x - cx;
    const std::int64_t px = (std::int64_t(cx) << 16) + dx * cosine - dy * sine;
    const std::int64_t py = (std::int64_t(cy) << 16) + dx * sine + dy * cosine;
    const std::int32_t u = std::int32_t(px >> 16), v = std::int32_t(py >> 16);
    const std::int32_t fx = std::int32_t(px >> 8) & 255, fy = std::int32_t(py >> 8) & 255;
    const std::int32_t u0 = std::clamp(u, 0, W - 1), u1 = std::clamp(u + 1, 0, W - 1);
    const std::int32_t v0 = std::clamp(v, 0, H - 1), v1 = std::clamp(v + 1, 0, H - 1);
    const std::uint8_t *p = luma.origin;
    const std::int32_t top = p[luma.offset(u0, v0)] * (256 - fx) + p[luma.offset(u1, v0)] * fx;
    const std::int32_t bottom = p[luma.offset(u0, v1)] * (256 - fx) + p[luma.offset(u1, v1)] * fx;
    out[x] = std::uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
  }
}

// The part of the picture that confirming a mark reads at any roll: the crop, and every pixel its
// turned rows sample, all within the circle about the mark's centre through the crop's farthest corner
// (a few pixels more for the sampling's neighbours and its fixed-point rounding).
DetectorRegion lumaReach(const SmallFacePicture &picture, const Mark &mark, const MarkCrop &crop) {
  const std::int64_t cx = mark.box.x + mark.box.width / 2, cy = mark.box.y + mark.box.height / 2;
  const std::int64_t dx = std::max(cx - crop.x0, crop.x0 + crop.w - 1 - cx);
  const std::int64_t dy = std::max(cy - crop.y0, crop.y0 + crop.h - 1 - cy);
  const std::int64_t r = std::int64_t(std::ceil(std::sqrt(double(dx * dx + dy * dy)))) + 3;
  const std::int64_t left = std::max<std::int64_t>(0, std::min<std::int64_t>(crop.x0, cx - r));
  const std::int64_t top = std::max<std::int64_t>(0, std::min<std::int64_t>(crop.y0, cy - r));
  const std::int64_t right =
      std::min<std::int64_t>(picture.width, std::max<std::int64_t>(crop.x0 + crop.w, cx + r + 1));
  const std::int64_t bottom =
      std::min<std::int64_t>(picture.height, std::max<std::int64_t>(crop.y0 + crop.h, cy + r + 1));
  return {std::int32_t(left), std::int32_t(top), std::int32_t(right - left), std::int32_t(bottom - top)};
}

// The frontal model over windows of the picture itself around the mark, turned by the roll about the
// mark's centre: sizes from three quarters to one and a half of the mark (a face's skin blob is smaller
// than its box), a tenth of the window apart, on exclusive integrals of the part they cover. A face
// where the pre-check and the full model pass in windows whose scores, on the best window's place,
// reach the threshold; false otherwise. The face's box is their score-weighted mean, turned back.
// The pre-check walks every other place of a size first and the places around each window it
// passes after it: windows it rejects stand apart from those it passes, and most places of a mark
// that is no face are never walked. The pre-check and the full model keep plan caches of their own,
// so that the plans of every size of both fit.
template <typename Square>
bool confirm(FaceAllocator *allocator, CascadePlanCache **caches, const ConfirmIntegrals<Square> &in,
             const SmallFacePicture &picture, const LumaView &luma, const Mark &mark, std::int32_t roll,
             std::int32_t smallest, std::int32_t largest, SmallFace *face) {
  const CascadeModelTables *tables = FaceDetector_BuiltinModels();
  const CascadeModel *check =
      tables->slots[CascadePoseFrontal][FaceDetector_CascadeSlot(0, 0, FrontalWindow)];
  const CascadeModel *model =
      tables->slots[CascadePoseFrontal][FaceDetector_CascadeSlot(0, 1, FrontalWindow)];
  if (!check || !model)
    return false;
  const MarkCrop crop = cropOf(picture, mark, smallest, largest, in.side);
  const std::int32_t minSide = crop.minSide, maxSide = crop.maxSide, x0 = crop.x0, y0 = crop.y0, w = crop.w,
                     h = crop.h;
  if (w < minSide || h < minSide)
    return false;
  const std::int32_t stride = in.side + 1;
  Buffer<std::uint32_t> &sums = *in.sums;
  Buffer<Square> &squares = *in.squares;
  std::fill(sums.data, sums.data + stride, 0u);
  std::fill(squares.data, squares.data + stride, Square(0));
  const std::int32_t cx = mark.box.x + mark.box.width / 2, cy = mark.box.y + mark.box.height / 2;
  const std::int64_t cosine = FaceDetector_CosineQ16(roll), sine = FaceDetector_SineQ16(roll);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t *row = luma.origin + luma.offset(x0, y0 + y);
    if (roll != 0) {
      turnedRow(picture, luma, x0, y0 + y, w, cx, cy, cosine, sine, in.row->data);
      row = in.row->data;
    }
    const std::ptrdiff_t above = std::ptrdiff_t(y) * stride, here = above + stride;
    sums.data[here] = 0;
    squares.data[here] = 0;
    std::uint32_t sum = 0;
    Square square = 0;
    for (std::int32_t x = 0; x < w; ++x) {
      sum += row[x];
      square += std::uint32_t(row[x]) * row[x];
      sums.data[here + x + 1] = sums.data[above + x + 1] + sum;
      squares.data[here + x + 1] = squares.data[above + x + 1] + square;
    }
  }
  struct Passed {
    DetectorRegion box;
    std::int32_t score;
  };
  constexpr std::int32_t Capacity = 256;
  Passed passed[Capacity];
  std::int32_t count = 0, best = -1;
  for (std::int32_t n = firstWindow(minSide); n <= maxSide && n <= std::min(w, h); n = nextWindow(n)) {
    const std::int32_t scale = (n * 1024 + FrontalWindow - 1) / FrontalWindow;
    const std::int32_t step = std::max(1, n / 10);
    const std::int64_t area = std::int64_t(n) * n;
    WindowContext context = {
        sums.data,
        stride,
        scale,
        0,
        scale >> 10,
        (scale >> 10) * stride,
        FrontalWindow,
        0,
        std::max<std::int32_t>(1, std::int32_t((std::int64_t(1) << 30) / (std::int64_t(scale) * scale))),
        0,
        &FaceDetector_EvaluatorSets[EvaluatorIdentity]};
    const std::int32_t cols = (w - n) / step + 1, rows = (h - n) / step + 1;
    std::uint8_t *visited = in.visited->data;
    std::int32_t *pending = in.pending->data;
    std::fill(visited, visited + std::ptrdiff_t(cols) * rows, std::uint8_t(0));
    for (std::int32_t j0 = 0; j0 < rows; j0 += 2)
      for (std::int32_t i0 = 0; i0 < cols && count < Capacity; i0 += 2) {
        if (visited[j0 * cols + i0])
          continue;
        visited[j0 * cols + i0] = 1;
        std::int32_t waiting = 0;
        pending[waiting++] = j0 * cols + i0;
        while (waiting > 0 && count < Capacity) {
          const std::int32_t place = pending[--waiting];
          const std::int32_t i = place % cols, j = place / cols, x = i * step, y = j * step;
          const std::int32_t normaliser = windowNormaliser(sums.data, squares.data, stride, x, y, n, area);
          if (normaliser < 14)
            continue;
          context.integralOrigin = sums.data + std::ptrdiff_t(y) * stride + x;
          context.contrastNormaliser = normaliser;
          if (walk(&caches[0], allocator, &context, check) < 0)
            continue;
          for (std::int32_t nj = std::max(0, j - 1); nj <= std::min(rows - 1, j + 1); ++nj)
            for (std::int32_t ni = std::max(0, i - 1); ni <= std::min(cols - 1, i + 1); ++ni)
              if (!visited[nj * cols + ni]) {
                visited[nj * cols + ni] = 1;
                pending[waiting++] = nj * cols + ni;
              }
          const std::int32_t score = walk(&caches[1], allocator, &context, model);
          if (score <= 0)
            continue;
          passed[count] = Passed{DetectorRegion{x0 + x, y0 + y, n, n}, score};
          if (best < 0 || score > passed[best].score)
            best = count;
          ++count;
        }
      }
  }
  if (best < 0)
    return false;
  // As the scan sums its probes: the scores of the windows on the best one's place.
  std::int64_t total = 0, x = 0, y = 0, side = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const DetectorRegion &b = passed[i].box, &c = passed[best].box;
    const std::int64_t ox = std::min(b.x + b.width, c.x + c.width) - std::max(b.x, c.x);
    const std::int64_t oy = std::min(b.y + b.height, c.y + c.height) - std::max(b.y, c.y);
    if (ox <= 0 || oy <= 0 || 10 * ox * oy < 6 * std::int64_t(c.width) * c.height)
      continue;
    total += passed[i].score;
    x += std::int64_t(b.x) * passed[i].score;
    y += std::int64_t(b.y) * passed[i].score;
    side += std::int64_t(b.width) * passed[i].score;
  }
  if (total < ConfirmThreshold)
    return false;
  const std::int32_t mean = std::int32_t(side / total);
  // The mean window's centre, turned back into the picture.
  const std::int64_t dx = x / total + mean / 2 - cx, dy = y / total + mean / 2 - cy;
  const std::int32_t fx = cx + std::int32_t((dx * cosine - dy * sine + 32768) >> 16);
  const std::int32_t fy = cy + std::int32_t((dx * sine + dy * cosine + 32768) >> 16);
  const std::int32_t boxSide = std::min({mean, picture.width, picture.height});
  *face =
      SmallFace{DetectorRegion{std::clamp(fx - boxSide / 2, 0, picture.width - boxSide),
                               std::clamp(fy - boxSide / 2, 0, picture.height - boxSide), boxSide, boxSide},
                std::int32_t(std::min<std::int64_t>(total, 1 << 30)), roll};
  return true;
}

// Confirms the marks in turn, each crop's integrals made in buffers of side + 1 cells a row: the number
// of faces written, or a negative status.
template <typename Square>
std::int32_t confirmMarks(FaceAllocator *allocator, const SmallFacePicture &picture, std::int32_t smallest,
                          std::int32_t largest, const DetectorRegion *known, std::int32_t knownCount,
                          const Mark *marks, std::int32_t markCount, std::int32_t side, SmallFace *out,
                          std::int32_t capacity) {
  const std::uint64_t cells = std::uint64_t(side + 1) * std::uint64_t(side + 1);
  // The most places one size of these crops has, each waiting at most once.
  std::uint64_t places = 1;
  for (std::int32_t i = 0; i < markCount; ++i)
    places = std::max(places, placesOf(cropOf(picture, marks[i], smallest, largest, side)));
  Buffer<std::uint32_t> sums(allocator, markCount > 0 ? cells : 1);
  Buffer<Square> squares(allocator, markCount > 0 ? cells : 1);
  Buffer<std::uint8_t> row(allocator, std::uint64_t(side));
  Buffer<std::uint8_t> visited(allocator, markCount > 0 ? places : 1);
  Buffer<std::int32_t> pending(allocator, markCount > 0 ? places : 1);
  if (!sums.data || !squares.data || !row.data || !visited.data || !pending.data)
    return FaceStatus_OutOfMemory;
  const ConfirmIntegrals<Square> integrals = {side, &sums, &squares, &row, &visited, &pending};
  CascadePlanCache *caches[2] = {nullptr, nullptr};
  std::int32_t found = 0;
  for (std::int32_t i = 0; i < markCount && found < capacity; ++i) {
    // A mark on a face found already is that face.
    bool seen = false;
    for (std::int32_t j = 0; j < found && !seen; ++j)
      seen = overlaps(marks[i].box, out[j].box);
    if (seen)
      continue;
    // A mark centred on a likelier one is mostly the same blob at another size: the likelier one's
    // turned crops have shown that place already.
    const DetectorRegion &box = marks[i].box;
    const std::int32_t cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    bool repeated = false;
    for (std::int32_t j = 0; j < i && !repeated; ++j) {
      const DetectorRegion &b = marks[j].box;
      repeated = cx >= b.x && cx < b.x + b.width && cy >= b.y && cy < b.y + b.height;
    }
    // Without a luma plane the pass reads the part of it that this mark's windows cover.
    const DetectorRegion reach =
        lumaReach(picture, marks[i], cropOf(picture, marks[i], smallest, largest, side));
    Buffer<std::uint8_t> part(allocator,
                              picture.luma ? 1 : std::uint64_t(reach.width) * std::uint64_t(reach.height));
    if (!part.data) {
      found = FaceStatus_OutOfMemory;
      break;
    }
    LumaView luma = {picture.luma, 0, 0, picture.stride};
    if (!picture.luma) {
      picture.readLuma(picture.context, reach.x, reach.y, reach.width, reach.height, part.data);
      luma = {part.data, reach.x, reach.y, reach.width};
    }
    SmallFace face{};
    bool ok = false;
    for (const std::int32_t roll : kRolls) {
      if (roll != 0 && repeated)
        break;
      if ((ok = confirm(allocator, caches, integrals, picture, luma, marks[i], roll, smallest, largest,
                        &face)))
        break;
    }
    if (!ok)
      continue;
    bool held = false;
    for (std::int32_t j = 0; j < found && !held; ++j)
      held = overlaps(face.box, out[j].box);
    for (std::int32_t j = 0; j < knownCount && !held; ++j)
      held = overlaps(face.box, known[j]);
    if (!held)
      out[found++] = face;
  }
  FaceDetector_ReleasePlans(&caches[0], allocator);
  FaceDetector_ReleasePlans(&caches[1], allocator);
  return found;
}

} // namespace

std::int64_t FaceDetector_WindowSquares(std::uint32_t low, std::int64_t sum, std::int64_t area) {
  const std::int64_t least = (sum * sum + area - 1) / area;
  return least + std::int64_t(std::uint32_t(low - std::uint32_t(least)));
}

std::int32_t FaceDetector_FindSmallFaces(FaceAllocator *allocator, const SmallFacePicture *picture,
                                         std::int32_t smallest, std::int32_t largest,
                                         const DetectorRegion *known, std::int32_t knownCount, SmallFace *out,
                                         std::int32_t capacity) {
  if (!allocator || !picture || (!picture->luma && !picture->readLuma) || picture->width <= 0 ||
      picture->height <= 0 || (picture->luma && picture->stride < picture->width) || smallest <= 0 ||
      largest < smallest || (!known && knownCount != 0) || knownCount < 0 || !out || capacity < 0)
    return FaceStatus_BadArgument;
  Mark marks[SmallFaceMaxMarks];
  const std::int32_t markCount = findMarks(allocator, *picture, smallest, largest, known, knownCount, marks);
  if (markCount < 0)
    return markCount;
  // One stride for every crop, so that the plans of a window size serve every mark: the longest side of
  // these marks' crops (each reaches a third of its largest window beyond its mark on either side).
  std::int32_t side = 1;
  for (std::int32_t i = 0; i < markCount; ++i) {
    const MarkCrop crop =
        cropOf(*picture, marks[i], smallest, largest, std::numeric_limits<std::int32_t>::max());
    side = std::max({side, crop.w, crop.h});
  }
  // The widest window of these marks decides the cells of the squared sums.
  std::int32_t widest = 0;
  for (std::int32_t i = 0; i < markCount; ++i)
    widest = std::max(widest, std::min(side, cropOf(*picture, marks[i], smallest, largest, side).maxSide));
  return widest <= kNarrowSquaresWindow
             ? confirmMarks<std::uint32_t>(allocator, *picture, smallest, largest, known, knownCount, marks,
                                           markCount, side, out, capacity)
             : confirmMarks<std::uint64_t>(allocator, *picture, smallest, largest, known, knownCount, marks,
                                           markCount, side, out, capacity);
}
