/*
 * Derives a turned square crop from landmark points and samples it into a square of floats. The
 * angle from LandmarkLocator_EyeLineAngle can feed LandmarkLocator_CropAroundPoints, whose crop
 * LandmarkLocator_CropTransform converts into the integer mapping that LandmarkLocator_SampleCrop
 * walks. Crop positions are in Q10 image pixels by the time they are sampled, while the sine and
 * cosine are Q16.
 */
#include "faceengine/landmarks/landmarkcrop.h"

#include <algorithm>
#include <limits>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/landmarks/landmarkmeanshape.h"

std::int32_t LandmarkLocator_EyeLineAngle(const std::int32_t *points) {
  std::int64_t dx = 0, dy = 0;
  // Sums the offsets between points 12 to 17 and points 18 to 23. Dividing by six is unnecessary,
  // as only the ratio of dy to dx sets the angle.
  for (int i = 0; i < 6; ++i) {
    dx += points[2 * (18 + i)] - points[2 * (12 + i)];
    dy += points[2 * (18 + i) + 1] - points[2 * (12 + i) + 1];
  }
  if (dx == 0 && dy == 0)
    return 0;
  // Keep the sums in the range the arctangent works on without losing its precision.
  while (std::max(std::llabs(dx), std::llabs(dy)) > (std::int64_t{1} << 30)) {
    // Halving both sums together nearly preserves their ratio and makes the casts to 32 bits
    // lossless.
    dx /= 2;
    dy /= 2;
  }
  return LandmarkLocator_ReduceAngle(LandmarkLocator_Atan2(static_cast<std::int32_t>(dy), static_cast<std::int32_t>(dx)));
}

void LandmarkLocator_CropAroundPoints(const std::int32_t *points, std::int32_t angle, LandmarkCrop *crop) {
  const std::int64_t c = LandmarkLocator_Cos(angle), s = LandmarkLocator_Sin(angle);
  std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = x0;
  std::int64_t x1 = std::numeric_limits<std::int64_t>::min(), y1 = x1;
  for (int i = 0; i < LandmarkPointCount; ++i) {
    const std::int64_t x = points[2 * i], y = points[2 * i + 1];
    // Turns each point back by the angle, so the box around the points is measured along the
    // crop's own axes.
    const std::int64_t rx = (c * x + s * y) >> 16, ry = (c * y - s * x) >> 16;
    x0 = std::min(x0, rx);
    x1 = std::max(x1, rx);
    y0 = std::min(y0, ry);
    y1 = std::max(y1, ry);
  }
  const std::int64_t extent = std::max(x1 - x0, y1 - y0);
  // The centre is shifted along the turned y axis by a fraction of the extent, so the shift
  // follows the tilt; the lines below turn it back into image coordinates.
  const std::int64_t fx = (x0 + x1) / 2, fy = (y0 + y1) / 2 - ((extent * LandmarkCropLiftQ10) >> 10);
  crop->angle = LandmarkLocator_ReduceAngle(angle);
  crop->centreX = static_cast<std::int32_t>((c * fx - s * fy) >> 16);
  crop->centreY = static_cast<std::int32_t>((s * fx + c * fy) >> 16);
  crop->side = static_cast<std::int32_t>(std::min<std::int64_t>((extent * LandmarkCropSideQ10) >> 10,
                                                                std::numeric_limits<std::int32_t>::max()));
}

void LandmarkLocator_CropTransform(const LandmarkCrop &crop, std::int32_t n, LandmarkLevelTransform *transform) {
  // The level image turns back by the crop's angle: a = cos, b = -sin (Q10).
  transform->a = static_cast<std::int32_t>(Beauty_RoundShift(LandmarkLocator_Cos(crop.angle), 6));
  // Shifting by 6 takes the Q16 sine to Q10.
  transform->b = static_cast<std::int32_t>(-Beauty_RoundShift(LandmarkLocator_Sin(crop.angle), 6));
  transform->tx = 0;
  transform->ty = 0;
  // The division truncates, so the corner is computed from cropScale * n rather than side to stay
  // centred: side = 1000 and n = 64 give a scale of 15, a span of 960 and a corner 480 before the
  // centre. n must not be zero.
  transform->cropScale = crop.side / n;
  transform->cropX = crop.centreX - transform->cropScale * n / 2;
  transform->cropY = crop.centreY - transform->cropScale * n / 2;
}

std::int32_t LandmarkLocator_SampleCrop(const BeautyImage *image, const LandmarkLevelTransform &transform,
                                        std::int32_t n, float *rgb) {
  const std::int64_t norm = static_cast<std::int64_t>(transform.a) * transform.a +
                            static_cast<std::int64_t>(transform.b) * transform.b;
  // Rounded a and b need not have a squared length of exactly 2^20; k, about 1024, compensates for
  // it. A zero norm gives k = 0 and puts every sample at one position.
  const std::int32_t k = norm == 0 ? 0 : static_cast<std::int32_t>((std::int64_t{1} << 30) / norm);
  const std::int32_t c = n * 512;
  const std::int64_t w = image->width, h = image->height;
  const std::uint8_t *plane = image->planes[0].data;
  const std::int64_t stride = image->planes[0].stride;
  // The mapping of LandmarkLocator_MapPointsToImage without quarter turns, its turn split into a term of
  // the column and one of the row: the same values for far fewer products. The columns go a chunk at a time.
  const auto turned = [k, c](std::int32_t index) {
    // Distance of a pixel's centre from the middle in Q10: for n = 64 and index 32 it is 65 * 512
    // - 32768 = 512, half a pixel, before k is applied.
    return ((static_cast<std::int64_t>(2 * index + 1) * 512 - c) * k) >> 10;
  };
  // A fixed chunk keeps the column table on the stack whatever n is.
  constexpr std::int32_t kChunk = 128;
  std::int64_t across[2 * kChunk];
  std::int32_t outside = 0;
  for (std::int32_t first = 0; first < n; first += kChunk) {
    const std::int32_t columns = std::min(kChunk, n - first);
    for (std::int32_t i = 0; i < columns; ++i) {
      const std::int64_t e = turned(first + i);
      across[2 * i] = (transform.a * e) >> 10;
      across[2 * i + 1] = (transform.b * e) >> 10;
    }
    for (std::int32_t j = 0; j < n; ++j) {
      const std::int64_t d = turned(j);
      const std::int64_t rowU = ((transform.b * d) >> 10) + c - transform.tx;
      const std::int64_t rowV = ((transform.a * d) >> 10) + c - transform.ty;
      // Each chunk fills a vertical strip, so every row starts at column first of the full-width
      // output.
      float *p = rgb + 3 * (static_cast<std::int64_t>(j) * n + first);
      for (std::int32_t i = 0; i < columns; ++i, p += 3) {
        const std::int64_t x = (((rowU + across[2 * i]) * transform.cropScale) >> 10) + transform.cropX;
        const std::int64_t y = (((rowV - across[2 * i + 1]) * transform.cropScale) >> 10) + transform.cropY;
        // The shift rounds down, so a position just left of or above the image becomes -1 and
        // counts as outside instead of landing on pixel 0.
        const std::int64_t ix = x >> 10, iy = y >> 10;
        float value = 0.0f;
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) {
          ++outside;
        } else {
          const std::int64_t fx = x & 1023, fy = y & 1023;
          // At the last column or row the neighbour is the pixel itself, which avoids reading past
          // the image.
          const std::int64_t ix1 = std::min(ix + 1, w - 1), iy1 = std::min(iy + 1, h - 1);
          const std::uint8_t *r0 = plane + iy * stride, *r1 = plane + iy1 * stride;
          const std::int64_t top = r0[ix] * (1024 - fx) + r0[ix1] * fx;
          const std::int64_t bottom = r1[ix] * (1024 - fx) + r1[ix1] * fx;
          // Both weight pairs sum to 1024, hence the division by 2^20. Pixels 100 and 200 with fx
          // = 256 and fy = 0 give top = 128000 and a value of 125.
          value = static_cast<float>(top * (1024 - fy) + bottom * fy) * (1.0f / 1048576.0f);
        }
        p[0] = p[1] = p[2] = value;
      }
    }
  }
  return outside;
}
