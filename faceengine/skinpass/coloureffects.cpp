#include "faceengine/skinpass/coloureffects.h"

#include "faceengine/kit/beautyworkerpool.h"

namespace {

inline int clamp255(int v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Beauty_RoundShift (v, 16) in 32 bits: every term of the effects' colour matrix fits.
inline int roundShift16(int v) {
  return (((v + (v < 0 ? -1 : 0)) >> 15) + 1) >> 1;
}

struct EffectPixel {
  std::uint8_t y, cb, cr;
};

// The effect for the pixels that share one incoming chroma sample, whose part of the colour matrix is
// worked out once.
class PairEffect {
public:
  PairEffect(const ColourEffectJob &job, int cb, int cr) : job_(job), cb_(cb), cr_(cr) {
    if (!job.newCb) {
      const int u = job.curveCb[cb] - 128, v = job.curveCr[cr] - 128;
      red_ = 91881 * v;
      green_ = -22554 * u - 46802 * v;
      blue_ = 116130 * u;
    }
  }

  std::uint8_t luma(int y) const {
    if (job_.newCb)
      return std::uint8_t(y);
    int r, g, b;
    curvedRgb(y, &r, &g, &b);
    return lumaOf(r, g, b);
  }

  // The pixel's new luma and the sample's new chroma, computed with this pixel.
  EffectPixel withChroma(int y) const {
    if (job_.newCb) {
      const int at = cb_ * 256 + cr_;
      return {std::uint8_t(y), job_.newCb[at], job_.newCr[at]};
    }
    int r, g, b;
    curvedRgb(y, &r, &g, &b);
    return {lumaOf(r, g, b), std::uint8_t(clamp255(roundShift16(32768 * b - 11059 * r - 21709 * g) + 128)),
            std::uint8_t(clamp255(roundShift16(32768 * r - 27439 * g - 5329 * b) + 128))};
  }

private:
  void curvedRgb(int y, int *r, int *g, int *b) const {
    const int l = job_.curveY[y] * 65536;
    *r = job_.curveR[clamp255(roundShift16(l + red_))];
    *g = job_.curveG[clamp255(roundShift16(l + green_))];
    *b = job_.curveB[clamp255(roundShift16(l + blue_))];
  }
  static std::uint8_t lumaOf(int r, int g, int b) {
    return std::uint8_t((((19654 * r + 38470 * g + 7471 * b) >> 15) + 1) >> 1);
  }

  const ColourEffectJob &job_;
  int cb_, cr_;
  int red_ = 0, green_ = 0, blue_ = 0;
};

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
    if (job.newCb) {
      // The duotone keeps every luma byte: only the samples this row writes change.
      for (std::int32_t x = 0; writeChroma && x < w; x += across) {
        const std::int64_t at = std::int64_t(x / across) * step;
        const EffectPixel p = PairEffect(job, cbRow[at], crRow[at]).withChroma(luma[x]);
        cbRow[at] = p.cb;
        crRow[at] = p.cr;
      }
      continue;
    }
    for (std::int32_t x = 0; x < w; x += across) {
      const std::int64_t at = std::int64_t(x / across) * step;
      const PairEffect effect(job, cbRow[at], crRow[at]);
      // The second of a pair uses the pair's incoming chroma; the lone last pixel of an odd row has
      // its own sample.
      if (across == 2 && x + 1 < w)
        luma[x + 1] = effect.luma(luma[x + 1]);
      if (!writeChroma) {
        luma[x] = effect.luma(luma[x]);
        continue;
      }
      const EffectPixel p = effect.withChroma(luma[x]);
      luma[x] = p.y;
      cbRow[at] = p.cb;
      crRow[at] = p.cr;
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
      const PairEffect effect(job, pair[cbAt], pair[crAt]);
      // Y1 writes the pair's chroma; a lone Y0 at the end of an odd row writes it instead.
      const bool alone = x + 1 >= w;
      EffectPixel p;
      if (alone) {
        p = effect.withChroma(pair[y0]);
        pair[y0] = p.y;
      } else {
        pair[y0] = effect.luma(pair[y0]);
        p = effect.withChroma(pair[y1]);
        pair[y1] = p.y;
      }
      pair[cbAt] = p.cb;
      pair[crAt] = p.cr;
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
