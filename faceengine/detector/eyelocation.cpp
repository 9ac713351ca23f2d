/*
 * Finds the two eyes of each face and derives the face's roll and eye distance from them.
 * FaceDetector_LocateEyes walks the face list; searchFace cuts out an upright, scaled crop, takes
 * two eye boxes from the installed search or else from the detector's eye model, and turns them
 * back into the working image. squareEyes then gives the boxes a common size and sets faceAngle
 * and eyeDistance, and with tracking FaceDetector_SmoothEyeHistories averages boxes and angle over
 * recent frames. That order matters, as the histories take in the squared boxes.
 */
#include "faceengine/detector/eyelocation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "faceengine/detector/eyewindowsearch.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

// One pointer for the whole process. searchFace loads it once per face, so a change in the middle
// of a face cannot mix two searches.
std::atomic<FaceDetectorEyeSearch> g_eyeSearch{nullptr};

// Square root rounded down, found bit by bit from the highest power of four not above v: 10 gives
// 3, and 0 gives 0.
std::int64_t isqrt64(std::uint64_t v) {
  std::uint64_t r = 0, bit = std::uint64_t(1) << 62;
  while (bit > v)
    bit >>= 2;
  while (bit) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return std::int64_t(r);
}

std::int32_t sineOf(std::int64_t square, std::int64_t g) {
  // The quotient is in Q16, so its root is in Q8 and the shift brings it back to Q16: a quarter
  // becomes 16384, then 128, then 32768, which is one half. g must be positive.
  return std::int32_t(isqrt64(std::uint64_t(square * 65536 / g)) << 8);
}

// Capacity of the hit list in triples, and the longest side of the vote map in cells.
enum : int { kMaxHits = 256, kMaxMap = 42 };

// Steps of the vote: the centre of the best B x B box of the map, skipping boxes near an excluded point.
bool bestBox(const std::int64_t *sums, int mw, int mh, int B, int excludeX, int excludeY, int minDistance,
             int *outX, int *outY) {
  // Starting from 0 means that a map without votes finds nothing and leaves the outputs untouched;
  // on equal sums the first box in row order stays.
  std::int64_t best = 0;
  bool found = false;
  for (int y = 0; y + B <= mh; ++y)
    for (int x = 0; x + B <= mw; ++x) {
      // sums is a summed-area table with one extra row and column of zeros, so four lookups give
      // the total of a box of whatever size.
      const std::int64_t s = sums[(y + B) * (mw + 1) + x + B] - sums[y * (mw + 1) + x + B] -
                             sums[(y + B) * (mw + 1) + x] + sums[y * (mw + 1) + x];
      const int cx = x + B / 2, cy = y + B / 2;
      // A negative excludeX turns the exclusion off, as the search for the first eye needs.
      if (excludeX >= 0) {
        const int dx = cx - excludeX, dy = cy - excludeY;
        if (dx * dx + dy * dy <= minDistance * minDistance)
          continue;
      }
      if (s > best) {
        best = s;
        found = true;
        *outX = cx;
        *outY = cy;
      }
    }
  return found;
}

// The eye box around a crop point from the candidates whose window holds it.
DetectorRegion boxAt(const std::int32_t *hits, int count, int px, int py) {
  std::int64_t sumX = 0, sumY = 0;
  int n = 0, side = 0;
  for (int i = 0; i < count; ++i) {
    // A hit is a triple of left, top and side.
    const std::int32_t x = hits[3 * i], y = hits[3 * i + 1], s = hits[3 * i + 2];
    if (px < x || py < y || px > x + s || py > y + s)
      continue;
    // Twice the window's centre is summed, which avoids halves. Windows at x 10 and 12 with side
    // 20 give a mean of 42, and corner turns it into (42 - 20) / 2 = 11.
    sumX += 2 * x + s;
    sumY += 2 * y + s;
    ++n;
    if (s > side)
      side = s;
  }
  // An empty region stands for no eye throughout this code.
  if (n == 0)
    return {};
  const auto corner = [&](std::int64_t sum) {
    return std::max<std::int32_t>(0, std::int32_t((sum / n - side) / 2));
  };
  return {corner(sumX), corner(sumY), side, side};
}

bool inside(const DetectorRegion &r, int width, int height) {
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= width &&
         r.y + r.height <= height;
}

// The box the eyes are searched in: a followed face's reported box while each of its edges lies within
// 154 / 1024 of the raw box's size from the raw edge, else the raw box.
DetectorRegion eyeSearchRect(const FaceDetector *d, const FaceNode *node) {
  const DetectorRegion &raw = node->trackRect, &shown = node->reportedRect;
  if (!(d->options & FaceDetectorOption_Tracking) || shown.width <= 0 || shown.height <= 0)
    return raw;
  // A face 200 pixels wide tolerates 30 pixels per edge. The products are 64-bit so that large
  // boxes do not overflow.
  const auto near = [](std::int32_t a, std::int32_t b, std::int32_t size) {
    return std::int64_t(std::abs(a - b)) * 1024 <= std::int64_t(size) * 154;
  };
  const bool close = near(shown.x, raw.x, raw.width) && near(shown.y, raw.y, raw.height) &&
                     near(shown.x + shown.width, raw.x + raw.width, raw.width) &&
                     near(shown.y + shown.height, raw.y + raw.height, raw.height);
  return close ? shown : raw;
}

// A face missed for a frame or two is searched again while its area stays within a fifth of the area
// it started with; a fast-moving face keeps its eyes.
bool steadyEnough(const FaceNode *node) {
  if (node->motionX > 205)
    return false;
  if (node->missedFrames == 0)
    return true;
  if (node->missedFrames > 2 || node->startArea <= 0)
    return false;
  // With a start area of 10000, an area of 8000 gives 20 and passes, while 7800 gives 22 and
  // fails.
  const std::int64_t change =
      std::int64_t(node->startArea) - std::int64_t(node->trackRect.width) * node->trackRect.height;
  return (change < 0 ? -change : change) * 100 / node->startArea <= 20;
}

// The crop the eye search sees of a face: scale f and step (Q10) from the working image, size, and the
// expected width of an eye in it.
struct EyeCrop {
  std::int32_t f, step, width, height, eyeSize;
};

// w must be positive because it is a divisor; searchFace returns earlier for empty boxes.
EyeCrop eyeCrop(std::int32_t w, std::int32_t h, bool model) {
  EyeCrop c{};
  if (model) {
    // Every face becomes 68 pixels wide: eyes of about a quarter of the face box, 17 pixels, which the
    // passes try from 14 to 19 pixels.
    c.f = FaceDetectorEyeModelCropWidth * 1024 / w;
    // step is the inverse of f: a face 136 pixels wide gives f = 512 and step = 2048, so each crop
    // pixel advances two source pixels.
    c.step = w * 1024 / FaceDetectorEyeModelCropWidth;
    c.eyeSize = (FaceDetectorEyeModelCropWidth + 2) / 4;
  } else {
    // Every face is brought to the crop width, so that its eyes are at least 20 pixels wide.
    c.f = FaceDetectorEyeCropWidth * 1024 / w;
    c.step = w * 1024 / FaceDetectorEyeCropWidth;
  }
  c.width = (w * c.f + 512) >> 10;
  // The height is first cut to 717 / 1024 of the box and then scaled: with f = 512, a height of
  // 136 becomes 95 and then 48.
  c.height = ((((h * 717 + 512) >> 10) * c.f) + 512) >> 10;
  // Odd sizes are raised by one, so both sides of the crop are even.
  c.width += c.width & 1;
  c.height += c.height & 1;
  return c;
}

// The installed search's raw eye windows, each voting 100, into the two strongest eyes of the crop.
void voteRawHits(FaceDetector *d, FaceDetectorEyeSearch search, const std::uint8_t *crop, std::int32_t cw,
                 std::int32_t ch, DetectorRegion *first, DetectorRegion *second) {
  auto *hits = static_cast<std::int32_t *>(Beauty_Alloc(d->allocator, 3 * kMaxHits * 4));
  // Small crops vote at their own scale, larger ones are reduced. A crop of 84 x 60 gives r = 512
  // and a map of 42 x 30 cells.
  const std::int32_t mapSide = std::min(std::max(cw, ch), std::int32_t(kMaxMap));
  const std::int32_t r = mapSide * 1024 / std::max(cw, ch);
  const std::int32_t mw = (cw * r + 512) >> 10, mh = (ch * r + 512) >> 10;
  // One row and one column more than the map, for the zero border that bestBox relies on.
  auto *map = static_cast<std::int64_t *>(Beauty_Alloc(d->allocator, std::uint32_t((mw + 1) * (mh + 1) * 8)));
  if (hits && map) {
    const std::int32_t found = search(crop, cw, ch, hits, kMaxHits);
    // Raw hits whose centre lies in the crop vote with score 100 each.
    std::fill(map, map + (mw + 1) * (mh + 1), 0);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < found; ++i) {
      const std::int32_t x = hits[3 * i], y = hits[3 * i + 1], s = hits[3 * i + 2];
      const std::int32_t cx = x + s / 2, cy = y + s / 2;
      // Empty windows and those centred on or beyond the outermost pixels of the crop get no vote.
      if (s <= 0 || cx < 1 || cy < 1 || cx >= cw - 1 || cy >= ch - 1)
        continue;
      // Packed in place; count is at most i, so no hit is overwritten before it has been read.
      hits[3 * count] = x;
      hits[3 * count + 1] = y;
      hits[3 * count + 2] = s;
      ++count;
    }
    // About an eighth of the longer map side but at least 3 cells; 42 cells give a box of 5.
    const std::int32_t B = std::max((std::max(mw, mh) + 4) >> 3, 3);
    std::vector<std::int64_t> cells(std::size_t(mw * mh), 0);
    for (std::int32_t i = 0; i < count; ++i) {
      // The patch a hit votes for is no larger than the box, so a big window supports its centre
      // and not its whole area.
      const std::int32_t side = std::min(B, (hits[3 * i + 2] * r + 512) >> 10);
      // The centre is doubled, hence the shift by 11 in place of 10, with 1024 as the rounding
      // half.
      const std::int32_t cx = ((2 * hits[3 * i] + hits[3 * i + 2]) * r + 1024) >> 11;
      const std::int32_t cy = ((2 * hits[3 * i + 1] + hits[3 * i + 2]) * r + 1024) >> 11;
      for (std::int32_t y = std::max(0, cy - side / 2); y < std::min(mh, cy - side / 2 + side); ++y)
        for (std::int32_t x = std::max(0, cx - side / 2); x < std::min(mw, cx - side / 2 + side); ++x)
          cells[std::size_t(y * mw + x)] += 100;
    }
    // Turns the cells into running sums. Each entry needs its upper and left neighbours, so the
    // order of the loops matters.
    for (std::int32_t y = 0; y < mh; ++y)
      for (std::int32_t x = 0; x < mw; ++x)
        map[(y + 1) * (mw + 1) + x + 1] = cells[std::size_t(y * mw + x)] + map[y * (mw + 1) + x + 1] +
                                          map[(y + 1) * (mw + 1) + x] - map[y * (mw + 1) + x];
    int ax = 0, ay = 0, bx = 0, by = 0;
    // Q10 factor from map cells back to crop pixels, where the hits are measured.
    const std::int32_t back = std::max(cw, ch) * 1024 / mapSide;
    if (bestBox(map, mw, mh, B, -1, -1, 0, &bx, &by)) {
      *first = boxAt(hits, count, (bx * back + 512) >> 10, (by * back + 512) >> 10);
      // The second eye must lie more than about 0.4 of the map side from the first, 17 cells on a
      // map of 42; otherwise the neighbouring boxes of the first peak would win again.
      if (bestBox(map, mw, mh, B, bx, by, (mapSide * 410 + 512) >> 10, &ax, &ay))
        *second = boxAt(hits, count, (ax * back + 512) >> 10, (ay * back + 512) >> 10);
    }
  }
  Beauty_Free(d->allocator, hits);
  Beauty_Free(d->allocator, map);
}

void searchFace(FaceDetector *d, FaceNode *node) {
  // Cleared first, so every early return leaves the face without eyes and not with those of an
  // earlier frame.
  node->eyeA = DetectorRegion{};
  node->eyeB = DetectorRegion{};
  const FaceDetectorEyeSearch search = g_eyeSearch.load();
  // An installed search takes precedence; the model serves only when there is none.
  const bool model = !search && d->models && d->models->eye;
  const DetectorRegion face = eyeSearchRect(d, node);
  const std::int32_t w = face.width, h = face.height;
  if ((!search && !model) || w <= 0 || h <= 0)
    return;
  if ((w <= 50 || ((w * 341 + 512) >> 10) < 14) && w < d->minFaceSize)
    return;
  // An angle measured from the eyes replaces the detection angle only if the two differ by 16 to
  // 19 degrees: with detectAngle 0, a faceAngle of 17 is used, while 10 or 25 leaves 0.
  const std::int32_t theta = std::abs(node->faceAngle - node->detectAngle) >= 16 &&
                                     std::abs(node->faceAngle - node->detectAngle) <= 19
                                 ? node->faceAngle
                                 : node->detectAngle;
  const EyeCrop c = eyeCrop(w, h, model);
  const std::int32_t cw = c.width, ch = c.height, f = c.f;
  auto *crop = static_cast<std::uint8_t *>(Beauty_Alloc(d->allocator, std::uint32_t(cw * ch)));
  if (!crop)
    return;
  // The crop shows the face upright from a little above its top over the upper 0.7 of its height.
  const std::int32_t offset = ((h * 280 + 512) >> 10) - ((h * 717 + 512) >> 11);
  // offset is where the crop starts relative to the top of the face, negative when above it: a
  // height of 100 gives 27 - 35 = -8. The rotation turns about the centre of the face, and mapBack
  // has to use the same centre and offset.
  FaceDetector_RotatedCrop(d->workingImage.width, d->workingImage.height, d->workingImage.data, cw, ch, crop,
                           theta, face.x, face.y + offset, face.x + w / 2, face.y + h / 2, c.step);
  DetectorRegion first{}, second{};
  if (model)
    FaceDetector_SearchEyeWindows(d, crop, cw, ch, c.eyeSize, node->eyeEarlyStop != 0, &first, &second);
  else
    voteRawHits(d, search, crop, cw, ch, &first, &second);
  Beauty_Free(d->allocator, crop);
  // The stronger box may be either eye. After the swap eyeA is the left one in the upright crop,
  // and a lone eye is assigned by the half it lies in. FaceDetector_AngleFromEyes depends on this
  // order.
  DetectorRegion eyeB = first, eyeA = second;
  const auto centreX = [](const DetectorRegion &e) { return e.x + e.width / 2; };
  if ((eyeA.width == 0 && centreX(eyeB) < cw / 2) || (centreX(eyeA) > cw / 2 && eyeB.width == 0) ||
      (eyeA.width && eyeB.width && centreX(eyeB) < centreX(eyeA)))
    std::swap(eyeA, eyeB);
  // Back into the working image: unscale, turn by theta about the face centre.
  const std::int64_t cosine = FaceDetector_CosineQ16(theta), sine = FaceDetector_SineQ16(theta);
  const auto mapBack = [&](const DetectorRegion &e) {
    if (e.width <= 0)
      return DetectorRegion{};
    // The doubled centre shifted by 9 equals the centre shifted by 10, so the half pixel of an odd
    // width is kept until the division by f.
    const std::int64_t ex = (std::int64_t(2 * e.x + e.width) << 9) / f,
                       ey = (std::int64_t(2 * e.y + e.height) << 9) / f;
    const std::int64_t side = (std::int64_t(e.width) << 10) / f;
    // Taken relative to the centre of the face, with offset undoing the crop's vertical start,
    // because the rotation is about that centre.
    const std::int64_t dx = ex - w / 2, dy = ey + offset - h / 2;
    const std::int64_t x = ((cosine * dx - sine * dy + 32768) >> 16) + face.x + w / 2;
    const std::int64_t y = ((sine * dx + cosine * dy + 32768) >> 16) + face.y + h / 2;
    DetectorRegion out{std::int32_t(x - side / 2), std::int32_t(y - side / 2), std::int32_t(side),
                       std::int32_t(side)};
    // A box that sticks out of the working image even partly is dropped, not clipped.
    return inside(out, d->workingImage.width, d->workingImage.height) ? out : DetectorRegion{};
  };
  node->eyeA = mapBack(eyeA);
  node->eyeB = mapBack(eyeB);
  // Two eyes whose line leaves the face's roll by more than the roll check allows, or that
  // lie closer than a quarter of the face, are no pair of eyes: one of them is an eyebrow, a nostril or
  // hair. The faces' landmarks then place both.
  std::int32_t angle = 0, distance = 0;
  if (node->eyeA.width > 0 && node->eyeB.width > 0) {
    // Used as a test here, with the results in local variables; squareEyes computes the values
    // stored in the node.
    FaceDetector_AngleFromEyes(&node->eyeA, &node->eyeB, node->trackRect.width, node->detectAngle, &angle,
                               &distance);
    if (distance == 0)
      node->eyeA = node->eyeB = DetectorRegion{};
  }
}

// Square eye boxes of the side the eye distance gives, centred on each eye and clipped to the image.
void squareEyes(FaceDetector *d, FaceNode *node) {
  FaceDetector_AngleFromEyes(&node->eyeA, &node->eyeB, node->trackRect.width, node->detectAngle,
                             &node->faceAngle, &node->eyeDistance);
  // The side is half the eye distance, or 232 / 1024 of the face width when no distance was
  // accepted: a distance of 60 gives 30, and a face 200 wide without one gives 45.
  const std::int32_t q = node->eyeDistance ? node->eyeDistance * 512 : node->trackRect.width * 232;
  const std::int32_t side = (q + 512) >> 10;
  for (DetectorRegion *e : {&node->eyeA, &node->eyeB}) {
    if (e->width <= 0 || e->height <= 0)
      continue;
    const std::int32_t cx = e->x + e->width / 2, cy = e->y + e->height / 2;
    // A box over the left or top edge is moved inwards at full size, while one over the right or
    // bottom edge is cut.
    const std::int32_t x = std::max(0, cx - side / 2), y = std::max(0, cy - side / 2);
    *e = DetectorRegion{x, y, std::min(side, d->workingImage.width - x),
                        std::min(side, d->workingImage.height - y)};
  }
}

std::int64_t overlapArea(const DetectorRegion &a, const DetectorRegion &b) {
  const std::int64_t w = std::int64_t(std::min(a.x + a.width, b.x + b.width)) - std::max(a.x, b.x);
  const std::int64_t h = std::int64_t(std::min(a.y + a.height, b.y + b.height)) - std::max(a.y, b.y);
  // Boxes that merely touch have an overlap of 0.
  return w > 0 && h > 0 ? w * h : 0;
}

bool within(const DetectorRegion &inner, const DetectorRegion &outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Halves round away from zero for both signs, so -3.5 gives -4 as 3.5 gives 4; plain division
// would pull negative angles towards zero. n must be positive.
std::int32_t roundedMean(std::int64_t sum, std::int64_t n) {
  return std::int32_t(sum >= 0 ? (sum + n / 2) / n : -((-sum + n / 2) / n));
}

// One eye's ring of five: the new box goes in (restarting the ring when it does not meet the last
// one); from two entries on, the smoothed box.
DetectorRegion smoothEye(DetectorRegion *ring, std::int32_t *count, std::int32_t *next,
                         const DetectorRegion &box) {
  if (box.width <= 0 || box.height <= 0) {
    *count = 0;
    return box;
  }
  // The entry before next is the newest one; no overlap with it means that the eye has jumped, and
  // older boxes would drag the mean behind.
  if (*count > 0 && overlapArea(ring[(*next + 4) % 5], box) == 0)
    *count = 0;
  if (*count == 0)
    *next = 0;
  ring[*next] = box;
  *next = (*next + 1) % 5;
  *count = std::min(*count + 1, std::int32_t(5));
  if (*count < 2)
    return box;
  std::int64_t sx = 0, sy = 0, sw = 0, sh = 0;
  for (std::int32_t k = 1; k <= *count; ++k) {
    const DetectorRegion &r = ring[(*next - k + 5) % 5];
    sx += r.x;
    sy += r.y;
    sw += r.width;
    sh += r.height;
  }
  const DetectorRegion mean{roundedMean(sx, *count), roundedMean(sy, *count), roundedMean(sw, *count),
                            roundedMean(sh, *count)};
  const std::int64_t area = std::int64_t(mean.width) * mean.height;
  // If the new box covers about 0.6 of the mean box, the mean is steady enough to return; for 20 x
  // 20 that is 240 pixels. Otherwise a quarter of the new box is mixed in: x = 40 against a mean
  // of 20 gives 25.
  if (overlapArea(box, mean) >= (area * 614 + 512) >> 10)
    return mean;
  return DetectorRegion{(box.x + 3 * mean.x) / 4, (box.y + 3 * mean.y) / 4, (box.width + 3 * mean.width) / 4,
                        (box.height + 3 * mean.height) / 4};
}

} // namespace

void FaceDetector_SmoothEyeHistories(FaceNode *node) {
  // Buffers 2 and 3 must hold five boxes each and buffer 1 ten angles. Without all three the node
  // stays unchanged.
  auto *ringA = static_cast<DetectorRegion *>(node->buffers[2]);
  auto *ringB = static_cast<DetectorRegion *>(node->buffers[3]);
  auto *angles = static_cast<std::int32_t *>(node->buffers[1]);
  if (!ringA || !ringB || !angles)
    return;
  // The unsmoothed boxes are kept as a fallback for the checks below.
  const DetectorRegion rawA = node->eyeA, rawB = node->eyeB;
  if (rawA.width > 0 && rawA.height > 0) {
    DetectorRegion a = smoothEye(ringA, &node->eyeHistoryCount[0], &node->eyeHistoryNext[0], rawA);
    DetectorRegion b = smoothEye(ringB, &node->eyeHistoryCount[1], &node->eyeHistoryNext[1], rawB);
    // Smoothed eyes that overlap cannot both be right, so both go back to the boxes of this frame.
    if (b.width > 0 && overlapArea(a, b) > 0) {
      a = rawA;
      b = rawB;
    }
    // Averaging can lag behind a moving face, so a box that left the reported face is replaced by
    // the raw one.
    if (!within(a, node->reportedRect))
      a = rawA;
    if (!within(b, node->reportedRect))
      b = rawB;
    node->eyeA = a;
    node->eyeB = b;
  } else {
    node->eyeHistoryCount[0] = node->eyeHistoryCount[1] = 0;
  }
  // Computed again because the boxes may have changed since squareEyes set the angle.
  FaceDetector_AngleFromEyes(&node->eyeA, &node->eyeB, node->trackRect.width, node->detectAngle,
                             &node->faceAngle, &node->eyeDistance);
  // With either eye missing there is no measured angle, and the history starts over.
  if (node->eyeA.width <= 0 || node->eyeB.width <= 0) {
    node->angleHistoryCount = 0;
    return;
  }
  if (node->angleHistoryCount == 0)
    node->angleHistoryNext = 0;
  // A pair that FaceDetector_AngleFromEyes rejected enters as detectAngle, the default it returns.
  angles[node->angleHistoryNext] = node->faceAngle;
  node->angleHistoryNext = (node->angleHistoryNext + 1) % 10;
  node->angleHistoryCount = std::min(node->angleHistoryCount + 1, std::int32_t(10));
  if (node->angleHistoryCount > 3) {
    // Taken around the newest angle, so that an upside-down face's rolls on both sides of 180 average
    // near 180 rather than near 0.
    const std::int32_t newest = node->faceAngle;
    std::int64_t sum = 0;
    for (std::int32_t k = 1; k <= node->angleHistoryCount; ++k) {
      std::int32_t a = angles[(node->angleHistoryNext - k + 10) % 10];
      // With the newest angle 179, a stored -179 counts as 181 and the mean becomes 180.
      a += a - newest > 180 ? -360 : (a - newest < -180 ? 360 : 0);
      sum += a;
    }
    std::int32_t mean = roundedMean(sum, node->angleHistoryCount);
    // Brings the mean back into the range above -180 up to 180.
    mean += mean > 180 ? -360 : (mean <= -180 ? 360 : 0);
    node->faceAngle = mean;
  }
}

void FaceDetector_SetEyeSearch(FaceDetectorEyeSearch search) {
  // Storing null removes the installed search, and searchFace falls back to the model if the
  // detector has one.
  g_eyeSearch.store(search);
}

void FaceDetector_RotatedCrop(std::int32_t sourceWidth, std::int32_t sourceHeight, const std::uint8_t *source,
                              std::int32_t cropWidth, std::int32_t cropHeight, std::uint8_t *crop,
                              std::int32_t angle, std::int32_t originX, std::int32_t originY,
                              std::int32_t centreX, std::int32_t centreY, std::int32_t step) {
  // Reduced from Q16 to Q10, the scale of the pixel positions below.
  const std::int64_t c = FaceDetector_CosineQ16(angle) >> 6, s = FaceDetector_SineQ16(angle) >> 6;
  // At full scale and quarter turns the positions fall on whole pixels, so they are copied without
  // interpolation. This also keeps the border pixels, which the interpolating path has to give up.
  const bool direct = step == 1024 && (angle == 0 || angle == 90 || angle == -90 || angle == 180);
  for (std::int32_t j = 0; j < cropHeight; ++j)
    for (std::int32_t i = 0; i < cropWidth; ++i) {
      const std::int64_t dx =
          std::int64_t(originX) * 1024 + std::int64_t(step) * i - std::int64_t(centreX) * 1024;
      const std::int64_t dy =
          std::int64_t(originY) * 1024 + std::int64_t(step) * j - std::int64_t(centreY) * 1024;
      // Runs backwards, from each crop pixel to its place in the source, so the crop gets no
      // holes.
      const std::int64_t px = ((c * dx) >> 10) - ((s * dy) >> 10) + std::int64_t(centreX) * 1024;
      const std::int64_t py = ((c * dy) >> 10) + ((s * dx) >> 10) + std::int64_t(centreY) * 1024;
      std::uint8_t &out = crop[std::size_t(j) * std::size_t(cropWidth) + std::size_t(i)];
      if (direct) {
        const std::int64_t x = px >> 10, y = py >> 10;
        out = x >= 0 && y >= 0 && x < sourceWidth && y < sourceHeight
                  ? source[std::size_t(y) * std::size_t(sourceWidth) + std::size_t(x)]
                  : 128;
        continue;
      }
      const std::int64_t x = px >> 10, y = py >> 10;
      // Interpolation reads the right and lower neighbours, so both must exist. Positions outside
      // become the mid grey 128.
      if (!(px > 1023 && py > 1023 && x + 1 < sourceWidth && y + 1 < sourceHeight)) {
        out = 128;
        continue;
      }
      // The four weights add up to 1024: at the middle of four pixels fx and fy are 512, ff is
      // 256, and each pixel counts 256.
      const std::int64_t fx = px & 1023, fy = py & 1023, ff = (fx * fy) >> 10;
      const std::uint8_t *p = source + std::size_t(y) * std::size_t(sourceWidth) + std::size_t(x);
      out = std::uint8_t(((1024 - fx - fy + ff) * p[0] + (fx - ff) * p[1] + (fy - ff) * p[sourceWidth] +
                          ff * p[sourceWidth + 1]) >>
                         10);
    }
}

std::int32_t FaceDetector_ArcSinDegrees(std::int32_t sineQ16) {
  std::int32_t low = 0, high = 90;
  // Binary search for the whole degree whose sine is nearest; it relies on the table rising from 0
  // to 90 degrees.
  while (low <= high) {
    const std::int32_t mid = (low + high) / 2;
    if (FaceDetector_QuarterSine[mid] == sineQ16)
      return mid;
    if (FaceDetector_QuarterSine[mid] < sineQ16)
      low = mid + 1;
    else
      high = mid - 1;
  }
  // A miss leaves low just above high, so this is the degree below the value, clamped to the
  // table. The loop then compares it with its neighbours, and a tie goes to the larger degree.
  const std::int32_t k = std::min(std::max((high + low) / 2, 0), 90);
  std::int32_t best = k;
  for (std::int32_t i = std::max(k - 1, 0); i <= std::min(k + 1, 90); ++i) {
    const std::int32_t a = std::abs(FaceDetector_QuarterSine[i] - sineQ16),
                       b = std::abs(FaceDetector_QuarterSine[best] - sineQ16);
    if (a < b || (a == b && i > best))
      best = i;
  }
  return best;
}

void FaceDetector_AngleFromEyes(const DetectorRegion *eyeA, const DetectorRegion *eyeB,
                                std::int32_t faceWidth, std::int32_t defaultAngle, std::int32_t *angle,
                                std::int32_t *distance) {
  *angle = defaultAngle;
  *distance = 0;
  // The defaults are already set, so callers see a distance of 0 whenever no pair is accepted.
  if (eyeA->width == 0 || eyeB->width == 0)
    return;
  // The vector runs from eyeB to eyeA; with eyeA on the left, e is negative for an upright face.
  const std::int64_t e = (eyeA->x + eyeA->width / 2) - (eyeB->x + eyeB->width / 2);
  const std::int64_t f = (eyeA->y + eyeA->height / 2) - (eyeB->y + eyeB->height / 2);
  const std::int64_t g = e * e + f * f;
  if (g <= 0)
    return;
  const std::int32_t dist = std::int32_t(isqrt64(std::uint64_t(g)));
  std::int32_t a;
  // Each quadrant takes the sine from the side that grows with the angle and adds its own start.
  // Level eyes with eyeA on the left give 0; with eyeA on the right the sine is 1, and 90 + 90
  // makes 180.
  if (e <= 0 && f <= 0)
    a = FaceDetector_ArcSinDegrees(sineOf(f * f, g));
  else if (f <= 0)
    a = FaceDetector_ArcSinDegrees(sineOf(e * e, g)) + 90;
  else if (e >= 0)
    a = FaceDetector_ArcSinDegrees(sineOf(f * f, g)) - 180;
  else
    a = FaceDetector_ArcSinDegrees(sineOf(e * e, g)) - 90;
  // Measured around the circle: an upside-down face's eyes give angles on both sides of 180.
  std::int32_t off = std::abs(a - defaultAngle) % 360;
  // For -175 against a default of 178 the plain difference is 353, which becomes 7.
  off = off > 180 ? 360 - off : off;
  // The eyes must also lie more than a quarter of the face width apart; a face of 100 needs at
  // least 26.
  if (off <= 20 && dist > (faceWidth + 2) / 4) {
    *angle = a;
    *distance = dist;
  }
}

std::int32_t FaceDetector_LocateEyes(FaceDetector *detector) {
  const std::uint32_t o = detector->options;
  // Bit 0x400 passes this gate but excludes every face from the search below, while squaring and
  // smoothing still run on the eyes the nodes hold.
  if (!(o & (0x400 | FaceDetectorOption_EyeSearch)))
    return FaceStatus_Unsupported;
  for (FaceNode *node = detector->faces.first; node; node = node->next) {
    const std::int32_t w = node->trackRect.width;
    // Full profiles are left out, and a refineMaxWidth of 0 means no upper limit.
    const bool eligible = (o & FaceDetectorOption_EyeSearch) && !(o & 0x400) && node->detectPose != 90 &&
                          node->detectPose != -90 && w >= detector->config.refineMinWidth &&
                          (detector->config.refineMaxWidth == 0 || w <= detector->config.refineMaxWidth) &&
                          steadyEnough(node);
    if (eligible)
      searchFace(detector, node);
    // Runs for faces that were not searched as well, so their angle and distance match the boxes
    // they hold.
    squareEyes(detector, node);
    if (o & FaceDetectorOption_Tracking)
      FaceDetector_SmoothEyeHistories(node);
    // Asked after each face; a non-zero answer ends the walk, with the faces done so far keeping
    // their results and the rest unchanged.
    if (detector->progress && detector->progress(detector->progressData, 1, 1))
      return -2;
  }
  return FaceStatus_Ok;
}
