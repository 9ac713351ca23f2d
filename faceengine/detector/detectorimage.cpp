/*
 * Converts a region of a picture in one of 17 layouts into the detector's working image, a luma
 * plane followed by interleaved chroma pairs at half resolution. FaceDetector_CheckInput has to
 * accept the record first, because the converters follow its pointers and strides without testing
 * them. The format code then picks an entry of FaceDetector_Converters; that converter calls
 * prepare, which aligns the region, finds the target rows and resolves the source planes, and then
 * writes luma and chroma row by row. Nothing is kept between calls, and the region is not compared
 * with the size of the picture or of the working image.
 */
#include "faceengine/detector/detectorimage.h"

#include "faceengine/kit/facestatus.h"

// Indexed by the same codes as FaceDetector_Converters, so a new format needs an entry at the same
// place in both. FaceDetector_CheckInput derives the smallest stride from it.
const std::uint8_t FaceDetector_FormatBits[18] = {0, 8,  16, 24, 16, 32, 24, 8, 8,
                                                  8, 24, 8,  24, 16, 8,  8,  8, 8};

namespace {

// The JPEG colour transform in 16-bit fixed point, one table per product.
struct JfifTables {
  std::int32_t yR[256], yG[256], yB[256];
  std::int32_t cbR[256], cbG[256];
  std::int32_t crG[256], crB[256];
  // Shared by blue in Cb and red in Cr, which both carry the weight one half; the chroma offset
  // and the rounding are folded in, so a conversion is three lookups, two additions and a shift.
  std::int32_t half[256];
};

constexpr JfifTables makeJfifTables() {
  JfifTables t{};
  for (int v = 0; v < 256; ++v) {
    t.yR[v] = 19595 * v;
    t.yG[v] = 38470 * v;
    // The rounding half, 32768, sits in this one table so that it is added once per pixel. The
    // three weights add up to 65536, so white stays 255.
    t.yB[v] = 7471 * v + 32768;
    t.cbR[v] = -11059 * v;
    t.cbG[v] = -21709 * v;
    // The rounding term is 32767 and not 32768 to keep the top value in a byte: v = 255 with the
    // other channels 0 gives 16777215, which shifts to 255, while one more would give 256 and wrap
    // to 0.
    t.half[v] = 32768 * v + 128 * 65536 + 32767;
    t.crG[v] = -27439 * v;
    t.crB[v] = -5329 * v;
  }
  return t;
}

// Evaluated at compile time, so there is no initialisation order to respect.
constexpr JfifTables kJfif = makeJfifTables();

inline std::uint8_t jfifY(int r, int g, int b) {
  return std::uint8_t((kJfif.yR[r] + kJfif.yG[g] + kJfif.yB[b]) >> 16);
}
inline std::uint8_t jfifCb(int r, int g, int b) {
  return std::uint8_t((kJfif.cbR[r] + kJfif.cbG[g] + kJfif.half[b]) >> 16);
}
inline std::uint8_t jfifCr(int r, int g, int b) {
  return std::uint8_t((kJfif.half[r] + kJfif.crG[g] + kJfif.crB[b]) >> 16);
}

// Start address and byte step of up to three planes; entries that a layout does not use are null
// and 0.
struct Planes {
  const std::uint8_t *p[3];
  std::ptrdiff_t s[3];
};

// The planes a code reads; the entry checks have made sure every one of them is set.
Planes planesOf(const FaceDetectorImage *src) {
  Planes planes{};
  // For single-buffer codes this is merely another view of the pixel bytes, so it may be
  // dereferenced only in the cases whose data really is a pointer array.
  const auto *array = static_cast<const std::uint8_t *const *>(src->data);
  const std::ptrdiff_t stride = src->stride;
  switch (src->format) {
  case 7:
    planes = {{array[0], array[1], nullptr}, {stride, stride, 0}};
    break;
  case 8:
    // The array at data wins over the plane fields when both are given; FaceDetector_CheckInput
    // tests the planes in the same order of preference, and the two must stay in step.
    if (array)
      planes = {{array[0], array[1], array[2]}, {stride, stride / 2, stride / 2}};
    else
      planes = {{src->plane0, src->plane1, src->plane2}, {src->stride0, src->stride1, src->stride2}};
    break;
  case 9:
    planes = {{array[0], array[1], array[2]}, {stride, stride / 2, stride / 2}};
    break;
  case 11: {
    const auto *base = static_cast<const std::uint8_t *>(src->data);
    // One buffer holds luma, then two quarter-size planes. With stride 640 and height 480 the luma
    // takes 307200 bytes, so the chroma planes start at 307200 and 384000.
    const std::ptrdiff_t lumaBytes = stride * src->height;
    planes = {{base, base + lumaBytes, base + lumaBytes * 5 / 4}, {stride, stride / 2, stride / 2}};
    break;
  }
  case 14:
  case 16: {
    const auto *base = static_cast<const std::uint8_t *>(src->data);
    const std::ptrdiff_t width = src->width;
    // Rows of these codes are stepped by width and not by stride, with the chroma pairs directly
    // after width * height bytes.
    planes = {{base, base + width * src->height, nullptr}, {width, width, 0}};
    break;
  }
  case 15:
  case 17:
    if (array)
      planes = {{array[0], array[1], nullptr}, {stride, stride, 0}};
    else
      planes = {{src->plane0, src->plane1, nullptr}, {src->stride0, src->stride1, 0}};
    break;
  default:
    // The remaining codes are read through plane 0 alone. The stride may be negative here, in
    // which case data has to point at the top row.
    planes = {{static_cast<const std::uint8_t *>(src->data), nullptr, nullptr}, {stride, 0, 0}};
    break;
  }
  return planes;
}

// The even-aligned region and where its luma and chroma land; false when nothing is written.
struct Job {
  // x0, y0, w and h are even, cx is the column in a half-width plane, and W is the row step of
  // both the luma and the chroma output.
  int x0, y0, w, h, cx;
  std::uint8_t *luma;
  std::uint8_t *chroma;
  std::ptrdiff_t W;
  Planes planes;
};

bool prepare(const FaceDetectorImage *src, const DetectorRegion *region, DetectorPlane *working,
             std::int32_t place, Job *job) {
  // A region without a full 2 x 2 block has no chroma sample to write, so the converters leave the
  // working image untouched.
  if (region->width < 2 || region->height < 2)
    return false;
  // Position and size are each rounded down to even: x = 5 with width 7 becomes columns 4 to 9.
  // Chroma pairs and 4-byte groups would be split otherwise.
  job->x0 = region->x & ~1;
  job->y0 = region->y & ~1;
  job->w = region->width & ~1;
  job->h = region->height & ~1;
  // For a non-negative x this equals x0 / 2, since 5 / 2 and 4 / 2 are both 2.
  job->cx = region->x / 2;
  job->W = working->width;
  std::uint8_t *base = working->data;
  // Chroma starts after the full luma plane of the working image, whatever the size of the region.
  std::uint8_t *chromaBase = base + job->W * working->height;
  if (place) {
    // A chroma row is as long as a luma row and holds one byte pair per two columns, so the even
    // x0 serves as the byte offset in both, while the row is halved for chroma.
    job->luma = base + job->x0 + job->y0 * job->W;
    job->chroma = chromaBase + job->x0 + (region->y / 2) * job->W;
  } else {
    job->luma = base;
    job->chroma = chromaBase;
  }
  job->planes = planesOf(src);
  return true;
}

const std::uint8_t *row(const Planes &planes, int plane, std::ptrdiff_t y) {
  // The offset is computed in ptrdiff_t, so tall pictures do not overflow an int and a negative
  // stride walks upwards in memory.
  return planes.p[plane] + y * planes.s[plane];
}

void copyLuma(const Job &job) {
  for (int r = 0; r < job.h; ++r) {
    const std::uint8_t *s = row(job.planes, 0, job.y0 + r) + job.x0;
    std::uint8_t *d = job.luma + r * job.W;
    for (int c = 0; c < job.w; ++c)
      d[c] = s[c];
  }
}

// Chroma rows from two planes of single samples (planar layouts); rowOf maps chroma row k to the
// source row, and the source column is the region's x / 2.
template <typename RowOf> void chromaFromPlanes(const Job &job, RowOf rowOf) {
  for (int k = 0; k < job.h / 2; ++k) {
    // These planes hold one byte per two columns, hence cx, where the interleaved layouts start at
    // x0.
    const std::uint8_t *c1 = row(job.planes, 1, rowOf(k)) + job.cx;
    const std::uint8_t *c2 = row(job.planes, 2, rowOf(k)) + job.cx;
    std::uint8_t *d = job.chroma + k * job.W;
    for (int j = 0; j < job.w / 2; ++j) {
      d[2 * j] = c1[j];
      d[2 * j + 1] = c2[j];
    }
  }
}

// Chroma rows from one plane of interleaved pairs, exchanged for V-first layouts.
template <typename RowOf> void chromaFromPairs(const Job &job, RowOf rowOf, bool exchange) {
  for (int k = 0; k < job.h / 2; ++k) {
    // A pair takes two bytes per two columns, so the byte offset equals the luma column; x0 being
    // even makes it the first byte of a pair.
    const std::uint8_t *s = row(job.planes, 1, rowOf(k)) + job.x0;
    std::uint8_t *d = job.chroma + k * job.W;
    for (int j = 0; j < job.w / 2; ++j) {
      d[2 * j] = s[2 * j + (exchange ? 1 : 0)];
      d[2 * j + 1] = s[2 * j + (exchange ? 0 : 1)];
    }
  }
}

// Packed 4:2:2: byte positions of the left and right luma and of the two chroma bytes in a 4-byte
// group, and which row of a pair gives the chroma.
void convertPacked422(const FaceDetectorImage *src, const DetectorRegion *region, DetectorPlane *working,
                      std::int32_t place, int left, int right, int c1, int c2, int chromaRow) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  for (int r = 0; r < job.h; ++r) {
    // Two bytes per pixel: x0 = 6 starts at byte 12, the beginning of the fourth group. An odd
    // column would start in the middle of one.
    const std::uint8_t *s = row(job.planes, 0, job.y0 + r) + job.x0 * 2;
    std::uint8_t *d = job.luma + r * job.W;
    for (int j = 0; j < job.w / 2; ++j) {
      d[2 * j] = s[4 * j + left];
      d[2 * j + 1] = s[4 * j + right];
    }
    // Chroma is taken from one row of each pair without averaging; r / 2 gives both rows of a pair
    // the same output row.
    if ((r & 1) == chromaRow) {
      std::uint8_t *dc = job.chroma + (r / 2) * job.W;
      for (int j = 0; j < job.w / 2; ++j) {
        dc[2 * j] = s[4 * j + c1];
        dc[2 * j + 1] = s[4 * j + c2];
      }
    }
  }
}

// Packed colour: the chroma of each block is the transform of its bottom-right pixel.
void convertColour(const FaceDetectorImage *src, const DetectorRegion *region, DetectorPlane *working,
                   std::int32_t place, int bytes, int rAt, int gAt, int bAt) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  for (int r = 0; r < job.h; ++r) {
    const std::uint8_t *s = row(job.planes, 0, job.y0 + r) + job.x0 * bytes;
    std::uint8_t *d = job.luma + r * job.W;
    std::uint8_t *dc = job.chroma + (r / 2) * job.W;
    for (int c = 0; c < job.w; ++c) {
      const std::uint8_t *p = s + c * bytes;
      d[c] = jfifY(p[rAt], p[gAt], p[bAt]);
      // Reached once per 2 x 2 block, at its odd row and odd column: c = 5 fills bytes 4 and 5 of
      // the chroma row.
      if ((r & 1) && (c & 1)) {
        dc[c - 1] = jfifCb(p[rAt], p[gAt], p[bAt]);
        dc[c] = jfifCr(p[rAt], p[gAt], p[bAt]);
      }
    }
  }
}

} // namespace

void FaceDetector_ConvertInputGray(const FaceDetectorImage *src, const DetectorRegion *region,
                                   DetectorPlane *working, std::int32_t place) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  copyLuma(job);
  // 128 is the value without colour for both chroma bytes, the same that jfifCb and jfifCr give
  // for a grey pixel.
  for (int k = 0; k < job.h / 2; ++k)
    for (int c = 0; c < job.w; ++c)
      job.chroma[k * job.W + c] = 128;
}

void FaceDetector_ConvertInputYuyv(const FaceDetectorImage *src, const DetectorRegion *region,
                                   DetectorPlane *working, std::int32_t place) {
  // Luma at bytes 0 and 2, chroma at 1 and 3, taken from the lower row of each pair.
  convertPacked422(src, region, working, place, 0, 2, 1, 3, 1);
}

void FaceDetector_ConvertInputUyvy(const FaceDetectorImage *src, const DetectorRegion *region,
                                   DetectorPlane *working, std::int32_t place) {
  // Unlike FaceDetector_ConvertInputYuyv, the chroma comes from the upper row of each pair.
  convertPacked422(src, region, working, place, 1, 3, 0, 2, 0);
}

void FaceDetector_ConvertInputUyvyReversed(const FaceDetectorImage *src, const DetectorRegion *region,
                                           DetectorPlane *working, std::int32_t place) {
  // Each position is 3 minus the one in FaceDetector_ConvertInputUyvy, as the four bytes of a
  // group are in reverse order.
  convertPacked422(src, region, working, place, 2, 0, 3, 1, 0);
}

void FaceDetector_ConvertInputBgr24(const FaceDetectorImage *src, const DetectorRegion *region,
                                    DetectorPlane *working, std::int32_t place) {
  convertColour(src, region, working, place, 3, 2, 1, 0);
}

void FaceDetector_ConvertInputBgrx32(const FaceDetectorImage *src, const DetectorRegion *region,
                                     DetectorPlane *working, std::int32_t place) {
  // The fourth byte of each pixel is skipped and has no effect on the result.
  convertColour(src, region, working, place, 4, 2, 1, 0);
}

void FaceDetector_ConvertInputRgb24(const FaceDetectorImage *src, const DetectorRegion *region,
                                    DetectorPlane *working, std::int32_t place) {
  convertColour(src, region, working, place, 3, 0, 1, 2);
}

void FaceDetector_ConvertInputYuv444(const FaceDetectorImage *src, const DetectorRegion *region,
                                     DetectorPlane *working, std::int32_t place) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  for (int r = 0; r < job.h; ++r) {
    // Three bytes per pixel, already luma and two chroma values, so they are copied without a
    // colour transform.
    const std::uint8_t *s = row(job.planes, 0, job.y0 + r) + job.x0 * 3;
    std::uint8_t *d = job.luma + r * job.W;
    std::uint8_t *dc = job.chroma + (r / 2) * job.W;
    for (int c = 0; c < job.w; ++c) {
      d[c] = s[3 * c];
      if ((r & 1) && (c & 1)) {
        dc[c - 1] = s[3 * c + 1];
        dc[c] = s[3 * c + 2];
      }
    }
  }
}

void FaceDetector_ConvertInputSemiPlanar422(const FaceDetectorImage *src, const DetectorRegion *region,
                                            DetectorPlane *working, std::int32_t place) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  copyLuma(job);
  // The source has a chroma row for every luma row, so the lower one of each pair is used: y0 = 4
  // and k = 1 read row 7.
  chromaFromPairs(
      job, [&](int k) { return job.y0 + 2 * k + 1; }, false);
}

void FaceDetector_ConvertInputPlanar422(const FaceDetectorImage *src, const DetectorRegion *region,
                                        DetectorPlane *working, std::int32_t place) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  copyLuma(job);
  chromaFromPlanes(job, [&](int k) { return job.y0 + 2 * k + 1; });
}

void FaceDetector_ConvertInputI420(const FaceDetectorImage *src, const DetectorRegion *region,
                                   DetectorPlane *working, std::int32_t place) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  copyLuma(job);
  // Chroma has half the rows here: y = 5 gives luma from row 4 on and chroma from row 2, which
  // belongs to luma rows 4 and 5.
  const int top = region->y / 2;
  chromaFromPlanes(job, [&](int k) { return top + k; });
}

void FaceDetector_ConvertInputNV12(const FaceDetectorImage *src, const DetectorRegion *region,
                                   DetectorPlane *working, std::int32_t place) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  copyLuma(job);
  const int top = region->y / 2;
  chromaFromPairs(
      job, [&](int k) { return top + k; }, false);
}

void FaceDetector_ConvertInputNV21(const FaceDetectorImage *src, const DetectorRegion *region,
                                   DetectorPlane *working, std::int32_t place) {
  Job job;
  if (!prepare(src, region, working, place, &job))
    return;
  copyLuma(job);
  const int top = region->y / 2;
  // The exchange puts the chroma bytes into the order that the other converters write, so readers
  // of the working image need not know the source layout.
  chromaFromPairs(
      job, [&](int k) { return top + k; }, true);
}

// Some codes share a converter, such as 9 with 11 and 14 with 15, because planesOf hides how their
// planes are stored. Entry 0 is null and must not be called; FaceDetector_CheckInput refuses code
// 0.
const FaceDetectorConverter FaceDetector_Converters[18] = {
    nullptr,
    FaceDetector_ConvertInputGray,
    FaceDetector_ConvertInputYuyv,
    FaceDetector_ConvertInputBgr24,
    FaceDetector_ConvertInputUyvy,
    FaceDetector_ConvertInputBgrx32,
    FaceDetector_ConvertInputRgb24,
    FaceDetector_ConvertInputSemiPlanar422,
    FaceDetector_ConvertInputPlanar422,
    FaceDetector_ConvertInputI420,
    FaceDetector_ConvertInputYuv444,
    FaceDetector_ConvertInputI420,
    FaceDetector_ConvertInputYuv444,
    FaceDetector_ConvertInputUyvyReversed,
    FaceDetector_ConvertInputNV12,
    FaceDetector_ConvertInputNV12,
    FaceDetector_ConvertInputNV21,
    FaceDetector_ConvertInputNV21,
};

namespace {

// The plane-pointer array at data must hold every plane the code reads.
bool arrayComplete(const void *data, int count) {
  // Tested before the array is read, so a missing array counts as incomplete.
  if (!data)
    return false;
  const auto *array = static_cast<const std::uint8_t *const *>(data);
  for (int i = 0; i < count; ++i)
    if (!array[i])
      return false;
  return true;
}

} // namespace

std::int32_t FaceDetector_CheckInput(const FaceDetectorImage *image) {
  // The first 32 bytes reach to the end of data, the least a record must hold. The format is
  // tested here because it indexes FaceDetector_FormatBits below.
  if (!image || image->size < 32 || image->width <= 0 || image->height <= 0 || image->format < 1 ||
      image->format > FaceDetectorFormat_Count)
    return FaceStatus_BadArgument;
  const int code = image->format;
  const std::int64_t width = image->width;
  const bool explicitPlanes = image->size >= 48 && image->plane0 && image->stride0 != 0;
  if (explicitPlanes) {
    if ((code == 8 || code == 9) && !(image->plane1 && image->plane2 && image->stride0 >= width &&
                                      image->stride1 >= width / 2 && image->stride2 >= width / 2))
      return FaceStatus_BadArgument;
    if ((code == 15 || code == 17) && !(image->plane1 && image->stride0 >= width && image->stride1 >= width))
      return FaceStatus_BadArgument;
  } else if (!image->data) {
    return FaceStatus_BadArgument;
  }
  // Widened before the sign is changed, since the most negative 32-bit stride has no positive
  // counterpart. A negative stride is accepted as long as its size suffices.
  const std::int64_t magnitude = image->stride < 0 ? -std::int64_t(image->stride) : image->stride;
  // This applies to records with plane fields as well, so they too must fill in stride. For 24
  // bits a width of 101 needs at least 303 bytes.
  if (magnitude < (width * FaceDetector_FormatBits[code] + 7) / 8)
    return FaceStatus_BadArgument;
  // The converters read these planes through data whenever it is set; codes 7 and 9 know no other way.
  switch (code) {
  case 7:
    if (!arrayComplete(image->data, 2))
      return FaceStatus_BadArgument;
    break;
  case 9:
    if (!arrayComplete(image->data, 3))
      return FaceStatus_BadArgument;
    break;
  case 8:
    // When data is set, the plane fields cannot make up for a hole in the array, because planesOf
    // will read the array.
    if (image->data ? !arrayComplete(image->data, 3) : !explicitPlanes)
      return FaceStatus_BadArgument;
    break;
  case 15:
  case 17:
    if (image->data ? !arrayComplete(image->data, 2) : !explicitPlanes)
      return FaceStatus_BadArgument;
    break;
  // The stride also places the chroma planes, so a negative one would put them in front of the
  // buffer.
  case 11:
    // The chroma planes follow the luma at stride x height bytes.
    if (image->stride <= 0 || !image->data)
      return FaceStatus_BadArgument;
    break;
  default:
    // Single-buffer codes read data even when plane fields are given.
    if (!image->data)
      return FaceStatus_BadArgument;
    break;
  }
  return FaceStatus_Ok;
}
