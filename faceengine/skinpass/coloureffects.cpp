#include "faceengine/skinpass/coloureffects.h"

#include "faceengine/kit/beautyworkerpool.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

inline int clamp255(std::int64_t v) {
  return int(v < 0 ? 0 : v > 255 ? 255 : v);
}

struct EffectPixel {
  std::uint8_t y, cb, cr;
};

// One pixel through the effect's curves; the chroma only when this pixel writes it.
EffectPixel effectPixel(const ColourEffectJob &job, int y, int cb, int cr, bool withChroma) {
  if (job.newCb) {
    const int at = cb * 256 + cr;
    return {std::uint8_t(y), job.newCb[at], job.newCr[at]};
  }
  const std::int64_t luma = std::int64_t(job.curveY[y]) * 65536;
  const std::int64_t u = job.curveCb[cb] - 128, v = job.curveCr[cr] - 128;
  const std::int64_t r = job.curveR[clamp255(Beauty_RoundShift(luma + 91881 * v, 16))];
  const std::int64_t g = job.curveG[clamp255(Beauty_RoundShift(luma - 22554 * u - 46802 * v, 16))];
  const std::int64_t b = job.curveB[clamp255(Beauty_RoundShift(luma + 116130 * u, 16))];
  EffectPixel out = {std::uint8_t((((19654 * r + 38470 * g + 7471 * b) >> 15) + 1) >> 1), 0, 0};
  if (withChroma) {
    out.cb = std::uint8_t(clamp255(Beauty_RoundShift(32768 * b - 11059 * r - 21709 * g, 16) + 128));
    out.cr = std::uint8_t(clamp255(Beauty_RoundShift(32768 * r - 27439 * g - 5329 * b, 16) + 128));
  }
  return out;
}

bool servedByPlanar(BeautyPixelFormat format) {
  return format == BeautyFormat_Planar444 || format == BeautyFormat_Planar422 ||
         format == BeautyFormat_SemiPlanar420 || format == BeautyFormat_Planar420;
}

bool servedByPacked(BeautyPixelFormat format) {
  return format == BeautyFormat_YCbYCr || format == BeautyFormat_CbYCrY;
}

} // namespace

void Beauty_ColourEffectJobPlanar(void *argument) {
  ColourEffectJob &job = *static_cast<ColourEffectJob *>(argument);
  if (!job.image) {
    job.result = FaceStatus_BadArgument;
    return;
  }
  BeautyImage &im = *job.image;
  if (!servedByPlanar(im.format)) {
    job.result = FaceStatus_Unsupported;
    return;
  }
  const bool sub420 = Beauty_FormatFamily(im.format) == 3;
  const bool interleaved = im.format == BeautyFormat_SemiPlanar420;
  const int across = im.format == BeautyFormat_Planar444 ? 1 : 2;
  const std::int32_t w = std::int32_t(im.width), h = std::int32_t(im.height);
  for (std::int32_t y = job.firstRow; y < job.endRow; ++y) {
    const std::int32_t cy = sub420 ? y / 2 : y;
    std::uint8_t *luma = im.planes[0].data + std::int64_t(im.planes[0].stride) * y;
    std::uint8_t *cbRow = im.planes[1].data + std::int64_t(im.planes[1].stride) * cy;
    std::uint8_t *crRow =
        interleaved ? cbRow + 1 : im.planes[2].data + std::int64_t(im.planes[2].stride) * cy;
    const int step = interleaved ? 2 : 1;
    // 4:2:0: the odd row of a pair writes the chroma row, or the last row when it has no partner;
    // the even row reads the chroma as it came in.
    const bool writeChroma = !sub420 || (y & 1) || y + 1 == h;
    for (std::int32_t x = 0; x < w; x += across) {
      const std::int64_t at = std::int64_t(x / across) * step;
      const int inCb = cbRow[at], inCr = crRow[at];
      // The second of a pair uses the pair's incoming chroma; the lone last pixel of an odd row has
      // its own sample.
      if (across == 2 && x + 1 < w)
        luma[x + 1] = effectPixel(job, luma[x + 1], inCb, inCr, false).y;
      const EffectPixel p = effectPixel(job, luma[x], inCb, inCr, writeChroma);
      luma[x] = p.y;
      if (writeChroma) {
        cbRow[at] = p.cb;
        crRow[at] = p.cr;
      }
    }
  }
  job.result = FaceStatus_Ok;
}

void Beauty_ColourEffectJobPacked(void *argument) {
  ColourEffectJob &job = *static_cast<ColourEffectJob *>(argument);
  if (!job.image) {
    job.result = FaceStatus_BadArgument;
    return;
  }
  BeautyImage &im = *job.image;
  if (!servedByPacked(im.format)) {
    job.result = FaceStatus_Unsupported;
    return;
  }
  const bool lumaFirst = im.format == BeautyFormat_YCbYCr;
  const int y0 = lumaFirst ? 0 : 1, y1 = lumaFirst ? 2 : 3, cbAt = lumaFirst ? 1 : 0,
            crAt = lumaFirst ? 3 : 2;
  const std::int32_t w = std::int32_t(im.width);
  for (std::int32_t y = job.firstRow; y < job.endRow; ++y) {
    std::uint8_t *row = im.planes[0].data + std::int64_t(im.planes[0].stride) * y;
    for (std::int32_t x = 0; x < w; x += 2) {
      std::uint8_t *pair = row + 2 * std::int64_t(x);
      const int cb = pair[cbAt], cr = pair[crAt];
      // Y1 writes the pair's chroma; a lone Y0 at the end of an odd row writes it instead.
      const bool alone = x + 1 >= w;
      const EffectPixel first = effectPixel(job, pair[y0], cb, cr, alone);
      pair[y0] = first.y;
      const EffectPixel last = alone ? first : effectPixel(job, pair[y1], cb, cr, true);
      if (!alone)
        pair[y1] = last.y;
      pair[cbAt] = last.cb;
      pair[crAt] = last.cr;
    }
  }
  job.result = FaceStatus_Ok;
}

FaceEngineStatus Beauty_RunColourEffectPass(FaceAllocator *allocator, BeautyImage *image,
                                            std::uint32_t effect) {
  if (!image)
    return FaceStatus_BadArgument;
  BeautyJobFunction function = nullptr;
  if (servedByPlanar(image->format))
    function = &Beauty_ColourEffectJobPlanar;
  else if (servedByPacked(image->format))
    function = &Beauty_ColourEffectJobPacked;
  else
    return FaceStatus_UnsupportedFormat;
  // The jobs walk every row of every plane, so the planes must hold the format's layout.
  if (!Beauty_ImageHasLayout(image))
    return FaceStatus_BadArgument;
  BeautyWorkerPool *pool = nullptr;
  FaceEngineStatus status = Beauty_WorkerPoolCreate(allocator, &pool);
  if (status != FaceStatus_Ok)
    return status;
  const std::int32_t h = std::int32_t(image->height);
  // Strips start on multiples of 100, so in 4:2:0 a row and its partner always share a job.
  for (std::int32_t first = 0; first < h && status == FaceStatus_Ok; first += Beauty_ColourEffectStripRows) {
    ColourEffectJob job = {};
    job.effect = std::int32_t(effect);
    job.firstRow = first;
    job.endRow = first + Beauty_ColourEffectStripRows < h ? first + Beauty_ColourEffectStripRows : h;
    job.image = image;
    Beauty_SelectColourEffectTables(&job);
    // A strip that cannot be queued would stay uncorrected: then no strip runs.
    if (Beauty_WorkerPoolPost(pool, function, &job, sizeof job) != FaceStatus_Ok)
      status = FaceStatus_PassOutOfMemory;
  }
  if (status == FaceStatus_Ok) {
    Beauty_WorkerPoolStart(pool);
    Beauty_WorkerPoolWait(pool);
    Beauty_WorkerPoolStop(pool);
  }
  Beauty_WorkerPoolDestroy(pool);
  return status;
}
