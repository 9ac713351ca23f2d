#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// The twelve whole-image colour effects: per-component curves around a YCbCr -> RGB -> YCbCr round
// trip (effects 0 and 2 to 10), or the duotone effect 11 that maps each chroma pair through two tables.
// The work runs in strips of 100 rows on the kit's four-thread pool.

constexpr std::uint32_t Beauty_ColourEffectCount = 12;
constexpr std::uint32_t Beauty_ColourEffectDuotone = 11;
constexpr std::int32_t Beauty_ColourEffectStripRows = 100;

// One strip, copied by the pool when posted. Tables the effect does not use stay null.
struct ColourEffectJob {
  // 0, or -4 / -6 for a missing image or a format the job does not serve.
  std::int32_t result;
  std::int32_t firstRow;
  // Exclusive.
  std::int32_t endRow;
  BeautyImage *image;
  std::int32_t effect;
  const std::uint8_t *curveR;
  const std::uint8_t *curveG;
  const std::uint8_t *curveB;
  const std::uint8_t *curveY;
  const std::uint8_t *curveCb;
  const std::uint8_t *curveCr;
  // Indexed by Cb * 256 + Cr.
  const std::uint8_t *newCb;
  const std::uint8_t *newCr;
};

static_assert(sizeof(void *) != 8 || sizeof(ColourEffectJob) == 96, "colour-effect job record layout");

// Fills the job's eight table references from its effect number; numbers outside 2..11 get identity
// curves only.
void Beauty_SelectColourEffectTables(ColourEffectJob *job);

// 0x10200001, 0x20200001, 0x30100001, 0x30200001.
void Beauty_ColourEffectJobPlanar(void *job);
// 0x20000001 (Y0 Cb Y1 Cr) and 0x20000002 (Cb Y0 Cr Y1).
void Beauty_ColourEffectJobPacked(void *job);

// Runs the effect over the image in its current format. -7 for a format without a job, -4 for an image
// whose planes do not hold its layout, the pool's status when it cannot be created, 253 when a strip
// cannot be queued; the image is changed only when every strip is queued.
FaceEngineStatus Beauty_RunColourEffectPass(FaceAllocator *allocator, BeautyImage *image,
                                            std::uint32_t effect);
