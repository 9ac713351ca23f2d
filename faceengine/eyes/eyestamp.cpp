/*
 * Warps a coverage mask onto an eye row by row and moves the luma beneath it toward a target
 * value. Beauty_EyeMakeupStage checks its arguments and hands over to Beauty_StampEyeTemplate,
 * which walks the rows of the landmark contour and gathers the Span of each triangle that
 * triangleSpan finds there. The spans are sorted, holes are closed and overlaps skipped.
 * Beauty_MapPointToTemplate then places the ends of a span in the mask, the pixels between are
 * stepped linearly, and Sampler supplies the coverage for blend. A call blends a pixel at most
 * once, since blend reads back what it wrote.
 */
#include "faceengine/eyes/eyestamp.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/eyes/eyeluma.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

struct Span {
  std::int32_t start;
  std::int32_t end;
  std::int32_t triangle;
};

std::int32_t r10(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 10));
}

std::int32_t r16(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 16));
}

bool same(const VTL_POINT &a, const VTL_POINT &b) {
  return a.x == b.x && a.y == b.y;
}

// The x where row y crosses edge a-b, when both of its 1/1024 parameters lie in 0..1024.
bool crossing(const VTL_POINT &a, const VTL_POINT &b, std::int32_t y, std::int32_t *x) {
  // A level edge has no single crossing and would make dy zero; triangleSpan takes such an edge
  // whole before it tries crossings.
  if (a.y == b.y)
    return false;
  const std::int64_t dy = b.y - a.y;
  // Times 1024, not shifted: the differences can be negative.
  const std::int64_t f = static_cast<std::int64_t>(y - a.y) * 1024 / dy;
  const std::int64_t g = static_cast<std::int64_t>(b.y - y) * 1024 / dy;
  // The sign of dy cancels in both fractions, so the edge may run up or down. With a = (10, 0), b
  // = (18, 4) and y = 1, f is 256, g is 768 and x comes to 12.
  if (f < 0 || f > 1024 || g < 0 || g > 1024)
    return false;
  *x = a.x + r10(static_cast<std::int64_t>(b.x - a.x) * f);
  return true;
}

// The span a triangle covers on row y, inside 0..width - 1.
bool triangleSpan(const VTL_POINT &p, const VTL_POINT &q, const VTL_POINT &r, std::int32_t y, std::int32_t width,
                  std::int32_t *start, std::int32_t *end) {
  std::int32_t lo = 0, hi = -1;
  const VTL_POINT *pairs[3][2] = {{&p, &q}, {&p, &r}, {&q, &r}};
  bool found = false;
  for (const auto &pair : pairs) {
    if (pair[0]->y == y && pair[1]->y == y) {
      lo = std::min(pair[0]->x, pair[1]->x);
      hi = std::max(pair[0]->x, pair[1]->x);
      found = true;
      break;
    }
  }
  if (!found) {
    for (const auto &pair : pairs) {
      std::int32_t x = 0;
      if (!crossing(*pair[0], *pair[1], y, &x))
        continue;
      lo = found ? std::min(lo, x) : x;
      hi = found ? std::max(hi, x) : x;
      found = true;
    }
  }
  if (!found)
    return false;
  *start = std::max(lo, 0);
  *end = std::min(hi, width - 1);
  // Clipping can empty a span: -8..-3 turns into 0..-3 and counts as no coverage.
  return *start <= *end;
}

struct Sampler {
  const std::uint8_t *mask;
  std::int32_t stride;
  std::int32_t width;
  std::int32_t height;

  // The bilinear Q16 sample, or -1 outside the template less its last row and column.
  std::int32_t at(std::int32_t u, std::int32_t v) const {
    const std::int32_t ix = u >> 16, iy = v >> 16;
    // The filter also reads the next column and row, so the last ones cannot be a base. The shift
    // rounds down, so a position just below 0 gives -1 and is refused.
    if (ix < 0 || iy < 0 || ix >= width - 1 || iy >= height - 1)
      return -1;
    const std::int64_t fx = u & 65535, fy = v & 65535;
    const std::uint8_t *m = mask + static_cast<std::ptrdiff_t>(iy) * stride + ix;
    // Pixels 100 and 200 with fx = 16384, a quarter, give (100 * 49152 + 200 * 16384) / 65536 =
    // 125.
    const std::int64_t top = r16(m[0] * (65536 - fx) + m[1] * fx);
    const std::int64_t bottom = r16(m[stride] * (65536 - fx) + m[stride + 1] * fx);
    return r16(top * (65536 - fy) + bottom * fy) & 255;
  }

  // A sample at a Q10 position, nearest along an axis at the last column or row.
  std::int32_t atQ10(std::int32_t u, std::int32_t v) const {
    const std::int32_t ix = u >> 10, iy = v >> 10;
    if (ix < 0 || iy < 0 || ix >= width || iy >= height)
      return -1;
    const std::int32_t fx = ix < width - 1 ? (u & 1023) : 0, fy = iy < height - 1 ? (v & 1023) : 0;
    const std::uint8_t *m = mask + static_cast<std::ptrdiff_t>(iy) * stride + ix;
    // With no fraction the offset is 0 and the same pixel is read twice, which keeps the last
    // column and row from reading past the mask.
    const std::int32_t dx = fx ? 1 : 0, dy = fy ? stride : 0;
    const std::int32_t top = (m[0] * (1024 - fx) + m[dx] * fx + 512) >> 10;
    const std::int32_t bottom = (m[dy] * (1024 - fx) + m[dy + dx] * fx + 512) >> 10;
    return ((top * (1024 - fy) + bottom * fy + 512) >> 10) & 255;
  }
};

// With s and strength both 128, alpha is 64 and a luma of 200 moves toward a target of 40 as far
// as 160. The cast keeps only the low byte, so target has to stay within 0..255 and alpha within
// 0..256.
void blend(std::uint8_t *y, std::int32_t s, std::int32_t target, std::int32_t strength) {
  const std::int32_t alpha = (s * strength) >> 8;
  const std::int32_t value = *y;
  *y = static_cast<std::uint8_t>((256 * value + (target - value) * alpha) >> 8);
}

} // namespace

void Beauty_MapPointToTemplate(const VTL_POINT *p, const VTL_POINT *q, const VTL_POINT *r, const VTL_POINT *tp,
                               const VTL_POINT *tq, const VTL_POINT *tr, std::int32_t x, std::int32_t y,
                               std::int32_t *u, std::int32_t *v) {
  // Twice the signed area of the triangle. Its sign cancels in the divisions below, so the corners
  // may run either way round.
  const std::int64_t den = static_cast<std::int64_t>(q->y - r->y) * (p->x - r->x) +
                           static_cast<std::int64_t>(r->x - q->x) * (p->y - r->y);
  if (den == 0) {
    // No area: along the first two distinct corners, by the axis on which they lie further apart.
    const VTL_POINT *a = p, *b = q, *ta = tp, *tb = tq;
    if (same(*p, *q)) {
      b = r, tb = tr;
      if (same(*p, *r))
        a = q, ta = tq;
    }
    std::int64_t num = 0, range = 0;
    if (std::abs(b->x - a->x) >= std::abs(b->y - a->y))
      num = x - a->x, range = b->x - a->x;
    else
      num = y - a->y, range = b->y - a->y;
    // Only reached when all three corners coincide, because the longer axis between distinct
    // corners is never 0. The answer is then q's template corner.
    if (range == 0) {
      *u = ta->x * 65536;
      *v = ta->y * 65536;
      return;
    }
    // A pixel beyond either end takes that end's position; x = 15 between 10 and 20 gives 32768,
    // halfway.
    num = std::clamp<std::int64_t>(num * 65536 / range, 0, 65536);
    *u = static_cast<std::int32_t>(ta->x * 65536 + (tb->x - ta->x) * num);
    *v = static_cast<std::int32_t>(ta->y * 65536 + (tb->y - ta->y) * num);
    return;
  }
  // Barycentric weights in Q20. For p = (0, 0), q = (4, 0), r = (0, 4) and pixel (1, 1), den is
  // 16, wp is 8/16 and wq is 4/16, which leaves 1/4 for r. Outside the triangle a weight turns
  // negative and the mapping extrapolates.
  const std::int64_t wp = ((static_cast<std::int64_t>(q->y - r->y) * (x - r->x) +
                            static_cast<std::int64_t>(r->x - q->x) * (y - r->y)) * (1 << 20)) / den;
  const std::int64_t wq = ((static_cast<std::int64_t>(p->x - r->x) * (y - r->y) +
                            static_cast<std::int64_t>(x - r->x) * (r->y - p->y)) * (1 << 20)) / den;
  // Taken as the remainder, so the weights add up to exactly 1 << 20 although the two divisions
  // truncate.
  const std::int64_t wr = (1 << 20) - wp - wq;
  *u = static_cast<std::int32_t>(Beauty_RoundShift(wp * tp->x + wq * tq->x + wr * tr->x, 4));
  *v = static_cast<std::int32_t>(Beauty_RoundShift(wp * tp->y + wq * tq->y + wr * tr->y, 4));
}

FaceEngineStatus Beauty_StampEyeTemplate(FaceAllocator *allocator, BeautyImage *image,
                                         const BeautyEyeTemplate *record, const BeautyFaceWork *face,
                                         std::int32_t target, std::int32_t strength) {
  if (!record || !record->contour || record->contourCount == 0 || !record->triangles ||
      record->triangleCount == 0 || !record->points || !record->mask.planes[0].data || !face ||
      !face->landmarks)
    return FaceStatus_NothingFound;
  std::int32_t offset = 0, step = 0;
  if (!image || !Beauty_LumaLayout(image->format, false, &offset, &step))
    return FaceStatus_Unsupported;
  const VTL_POINT *lm = face->landmarks;
  const VTL_POINT *tp = record->points;
  const std::int32_t width = static_cast<std::int32_t>(image->width);
  const std::int32_t height = static_cast<std::int32_t>(image->height);
  std::int32_t top = lm[record->contour[0]].y, bottom = top;
  for (std::int32_t i = 1; i < record->contourCount; ++i) {
    top = std::min(top, lm[record->contour[i]].y);
    bottom = std::max(bottom, lm[record->contour[i]].y);
  }
  // A contour wholly above or below the image leaves top > bottom: no row is visited and the
  // status is still FaceStatus_Ok.
  top = std::max(top, 0);
  bottom = std::min(bottom, height - 1);
  auto *spans = static_cast<Span *>(Beauty_Alloc(allocator, record->triangleCount * sizeof(Span)));
  if (!spans)
    return FaceStatus_OutOfMemory;
  const Sampler sampler{record->mask.planes[0].data, record->mask.planes[0].stride,
                        static_cast<std::int32_t>(record->mask.width), static_cast<std::int32_t>(record->mask.height)};
  // Triangles index the contour list, and the contour list indexes the points. Passing lm or tp
  // with the same triangle and k therefore yields a matching pair of face and template corners.
  auto corner = [&](std::int32_t triangle, int k, const VTL_POINT *points) {
    return &points[record->contour[record->triangles[3 * triangle + k]]];
  };
  for (std::int32_t y = top; y <= bottom; ++y) {
    std::int32_t n = 0;
    for (std::int32_t t = 0; t < record->triangleCount; ++t) {
      std::int32_t start = 0, end = 0;
      if (triangleSpan(*corner(t, 0, lm), *corner(t, 1, lm), *corner(t, 2, lm), y, width, &start, &end))
        spans[n++] = {start, end, t};
    }
    if (n == 0)
      continue;
    std::sort(spans, spans + n, [](const Span &a, const Span &b) {
      return a.start != b.start ? a.start < b.start : a.end - a.start > b.end - b.start;
    });
    // Close the holes between spans: the span that reached furthest runs on to the next start.
    std::int32_t furthest = 0;
    // Spans 10..14 and 18..25 leave 15..17 bare, so the first is stretched to 10..17. The extra
    // pixels lie outside its triangle and get extrapolated template positions.
    for (std::int32_t i = 1; i < n; ++i) {
      if (spans[i].start > spans[furthest].end + 1)
        spans[furthest].end = spans[i].start - 1;
      if (spans[i].end > spans[furthest].end)
        furthest = i;
    }
    std::int32_t done = spans[0].start - 1;
    for (std::int32_t i = 0; i < n; ++i) {
      const Span &s = spans[i];
      // Starts after the last pixel already blended, so shared edges and overlaps are not darkened
      // or lightened twice. After 10..17, a span of 15..25 begins at 18.
      const std::int32_t from = std::max(s.start, done + 1);
      if (from > s.end)
        continue;
      const VTL_POINT *p = corner(s.triangle, 0, lm), *q = corner(s.triangle, 1, lm), *r = corner(s.triangle, 2, lm);
      const VTL_POINT *tpp = corner(s.triangle, 0, tp), *tpq = corner(s.triangle, 1, tp), *tpr = corner(s.triangle, 2, tp);
      std::uint8_t *row = Beauty_LumaAt(image, offset, step, 0, y);
      // A single pixel has no length to divide by below. It is sampled through atQ10, which also
      // accepts the last mask column and row.
      if (s.end == s.start) {
        std::int32_t u = 0, v = 0;
        Beauty_MapPointToTemplate(p, q, r, tpp, tpq, tpr, s.start, y, &u, &v);
        const std::int32_t sample = sampler.atQ10(u >> 6, v >> 6);
        if (sample >= 0)
          blend(row + static_cast<std::ptrdiff_t>(s.start) * step, sample, target, strength);
      } else {
        std::int32_t ua = 0, va = 0, ub = 0, vb = 0;
        Beauty_MapPointToTemplate(p, q, r, tpp, tpq, tpr, s.start, y, &ua, &va);
        Beauty_MapPointToTemplate(p, q, r, tpp, tpq, tpr, s.end, y, &ub, &vb);
        // The mapping is linear along a row, so two mapped ends suffice. If u grows by 10 template
        // pixels over 4 steps, du is 163840, or 2.5. Positions count from s.start and not from, so
        // skipping an overlap does not shift the mask.
        const std::int32_t du = (ub - ua) / (s.end - s.start), dv = (vb - va) / (s.end - s.start);
        for (std::int32_t x = from; x <= s.end; ++x) {
          const std::int32_t sample = sampler.at(ua + (x - s.start) * du, va + (x - s.start) * dv);
          if (sample >= 0)
            blend(row + static_cast<std::ptrdiff_t>(x) * step, sample, target, strength);
        }
      }
      done = s.end;
    }
  }
  Beauty_Free(allocator, spans);
  return FaceStatus_Ok;
}

// The validity check belongs here: Beauty_StampEyeTemplate itself tests the image only for null
// and for its format.
FaceEngineStatus Beauty_EyeMakeupStage(BeautyLibrary *library, BeautyImage *image,
                                       const BeautyEyeTemplate *record, BeautyFaceWork *face,
                                       std::int32_t target, std::int32_t strength) {
  if (!library || !Beauty_ImageIsValid(image) || !record || !face)
    return FaceStatus_NothingFound;
  return Beauty_StampEyeTemplate(library->allocator, image, record, face, target, strength);
}
