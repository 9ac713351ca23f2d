/*
 * Corrects the tone and colour of a whole photo, or only measures them, from its faces. Both entry
 * points copy and check the faces, bind the photo, pick the largest face and analyse a crop around
 * it together with a copy of the whole. The retouch turns the outcome into lookup tables and a
 * mask and splits the photo into row strips for a worker pool; the analysis reduces it to two
 * levels. Once binding has been tried there is no early return, because the chroma may have been
 * reordered and has to be put back at the end.
 */
#include "faceengine/engine/beautyskinpass.h"

#include <algorithm>

#include "faceengine/engine/beautybinding.h"
#include "faceengine/kit/beautyworkerpool.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/skinpass/colourbalance.h"
#include "faceengine/skinpass/skinlevels.h"
#include "faceengine/skinpass/skinpassinputs.h"
#include "faceengine/skinpass/skinpassjobs.h"
#include "faceengine/skinpass/toneanalysis.h"

namespace {

// One plane with data and a non-zero stride is enough; whether the format's other planes are
// present is not tested here.
bool usableImage(const BeautyImage *image) {
  if (!image || image->width == 0 || image->height == 0 || image->format == 0)
    return false;
  for (const BeautyPlane &plane : image->planes)
    if (plane.data && plane.stride != 0)
      return true;
  return false;
}

// The faces as the skin passes read them, checked (and clamped) against the photo. *out is the
// caller's to free.
FaceEngineStatus checkedFaces(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                              std::int32_t count, SkinPassFace **out) {
  *out = nullptr;
  SkinPassFace *list = static_cast<SkinPassFace *>(
      Beauty_Alloc(library->allocator, Beauty_AllocSize(count, sizeof(SkinPassFace))));
  if (!list)
    return FaceStatus_OutOfMemory;
  for (std::int32_t i = 0; i < count; ++i)
    list[i] = {faces[i].id, faces[i].rect, faces[i].eyeBox1, faces[i].eyeBox2};
  // Works on the copies, so clamping leaves the caller's faces as they were. On failure the list
  // is freed here and *out stays null.
  const FaceEngineStatus status =
      Beauty_CheckSkinPassFaces(list, count, image->width, image->height, &library->noFaceIds);
  if (status != FaceStatus_Ok) {
    Beauty_Free(library->allocator, list);
    return status;
  }
  *out = list;
  return FaceStatus_Ok;
}

// Every buffer of one whole-image pass, freed together.
struct WholeImagePass {
  explicit WholeImagePass(FaceAllocator *a) : allocator(a) {}
  // Runs on each return once the pass object exists, so members start null or empty for stages
  // that were not reached. By then the pool was either never started or has been waited for and
  // stopped, so no strip still reads these buffers.
  ~WholeImagePass() {
    Beauty_Free(allocator, gains);
    Beauty_FreeToneCurves(allocator, &tone);
    Beauty_Free(allocator, weakLut);
    Beauty_Free(allocator, strongLut);
    Beauty_ImageFree(allocator, &crop);
    Beauty_ImageFree(allocator, &whole);
    Beauty_ImageFree(allocator, &mask);
    Beauty_Free(allocator, tables);
    if (jobs)
      for (std::int32_t i = 0; i < jobCount; ++i)
        Beauty_Free(allocator, jobs[i].maskRow);
    Beauty_Free(allocator, jobs);
    Beauty_Free(allocator, strips);
    if (pool)
      Beauty_WorkerPoolDestroy(pool);
    Beauty_Free(allocator, list);
  }
  // A copy would free the same buffers twice.
  WholeImagePass(const WholeImagePass &) = delete;
  WholeImagePass &operator=(const WholeImagePass &) = delete;

  FaceAllocator *allocator;
  SkinPassFace *list = nullptr;
  BeautyImage crop = {}, whole = {}, mask = {};
  FaceToneAnalysis tone = {};
  std::uint8_t *weakLut = nullptr;
  std::uint8_t *strongLut = nullptr;
  std::int32_t *gains = nullptr;
  // diff (256), base (256), then the R, G, B gain tables (768 each).
  std::int32_t *tables = nullptr;
  std::int32_t *strips = nullptr;
  SkinPassJob *jobs = nullptr;
  // Bounds the destructor's walk over jobs: entries past it may be uninitialised.
  std::int32_t jobCount = 0;
  BeautyWorkerPool *pool = nullptr;
};

FaceEngineStatus identityLut(FaceAllocator *allocator, std::uint8_t **lut) {
  *lut = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 256));
  if (!*lut)
    return FaceStatus_OutOfMemory;
  for (int k = 0; k < 256; ++k)
    (*lut)[k] = std::uint8_t(k);
  return FaceStatus_Ok;
}

// Tone LUTs: lifted and stretched when the tone strength asks for it, else the identity.
FaceEngineStatus toneStage(WholeImagePass &p, std::int32_t toneStrength) {
  // Strength 0 needs no tone analysis: p.tone stays empty, and with two identity tables the
  // difference stored by buildTables is 0.
  if (toneStrength == 0) {
    FaceEngineStatus status = identityLut(p.allocator, &p.weakLut);
    return status == FaceStatus_Ok ? identityLut(p.allocator, &p.strongLut) : status;
  }
  FaceEngineStatus status = Beauty_BuildToneCurves(p.allocator, &p.whole, &p.crop, &p.tone);
  // The weak table takes its limits from lowAnchor and highAnchor, the strong one from faceLow and
  // faceHigh; both use the same pull.
  if (status == FaceStatus_Ok)
    status = Beauty_BuildStretchLut(p.allocator, p.tone.weakCurve, p.tone.lowAnchor, p.tone.highAnchor,
                                    p.tone.pull, &p.weakLut);
  if (status == FaceStatus_Ok)
    status = Beauty_BuildStretchLut(p.allocator, p.tone.strongCurve, p.tone.faceLow, p.tone.faceHigh,
                                    p.tone.pull, &p.strongLut);
  return status;
}

// Gain curves from the face crop, toned first as the face will be.
FaceEngineStatus colourStage(WholeImagePass &p, std::int32_t toneStrength, bool toned) {
  // toned is false after a failed tone stage, when strongLut may still be null.
  if (toned && p.crop.planes[0].data) {
    for (std::uint32_t y = 0; y < p.crop.height; ++y) {
      std::uint8_t *row = p.crop.planes[0].data + std::int64_t(p.crop.planes[0].stride) * y;
      // Weighted mean of the toned and the original byte: strength 128, value 100 and table entry
      // 130 give (16640 + 12700) / 255 = 115.
      for (std::uint32_t i = 0; i < 3 * p.crop.width; ++i)
        row[i] = std::uint8_t(
            (std::uint32_t(toneStrength) * p.strongLut[row[i]] + std::uint32_t(255 - toneStrength) * row[i]) /
            255);
    }
  }
  return Beauty_SkinColourBalance(p.allocator, &p.crop, &p.gains);
}

// A grey mask at 1/scale of the photo: 255 over the first face's grown region, blurred.
FaceEngineStatus buildMask(WholeImagePass &p, const BeautyImage &image, const BeautyRect &firstFace,
                           std::uint32_t *maskWidth) {
  std::uint32_t scale = 1, mw = 0, mh = 0;
  Beauty_SkinMaskGeometry(image.width, image.height, image.format, &scale, &mw, &mh);
  FaceEngineStatus status = Beauty_ImageAllocGray(p.allocator, &p.mask, mw, mh);
  if (status != FaceStatus_Ok)
    return status;
  const BeautyRect all = {0, 0, std::int32_t(mw), std::int32_t(mh)};
  // Cleared first, so everything outside the region is 0 before the blur softens its edge.
  Beauty_FillRect(&all, &p.mask, 0);
  std::int32_t blur = 0;
  const BeautyRect region = Beauty_SkinMaskRegion(firstFace, scale, mw, mh, image.format, &blur);
  Beauty_FillRect(&region, &p.mask, 255);
  *maskWidth = mw;
  // With a blur below 2 the region keeps its hard edge.
  return blur >= 2 ? Beauty_BoxFilterRepeat(p.allocator, &p.mask, blur, 3) : FaceStatus_Ok;
}

FaceEngineStatus buildTables(WholeImagePass &p, bool withGains) {
  p.tables = static_cast<std::int32_t *>(Beauty_Alloc(p.allocator, (512 + 3 * 768) * sizeof(std::int32_t)));
  if (!p.tables)
    return FaceStatus_OutOfMemory;
  for (int k = 0; k < 256; ++k) {
    // diff is signed and base is scaled by 256, so base[k] + 256 * diff[k] equals 256 *
    // strongLut[k]. Weak 100 and strong 130 give diff 30 and base 25600.
    p.tables[k] = p.strongLut[k] - p.weakLut[k];
    p.tables[256 + k] = 256 * p.weakLut[k];
  }
  // Index 300 takes entry 100 of the channel's 256-entry curve, so three neighbouring indexes
  // share a gain. Without colour balance p.gains is null, so it is not read and the tables hold a
  // flat 1024.
  for (int c = 0; c < 3; ++c)
    for (int sum = 0; sum < 768; ++sum)
      p.tables[512 + 768 * c + sum] = withGains ? p.gains[256 * c + std::min(sum / 3, 255)] : 1024;
  return FaceStatus_Ok;
}

// Every strip job with its buffers, allocated before any pixel changes.
FaceEngineStatus buildJobs(WholeImagePass &p, BeautyImage *image, std::uint32_t maskWidth, std::uint8_t tone,
                           std::uint8_t colour) {
  // Called with a null array just for the number of strips; the second call fills in the first and
  // end row of each.
  const std::int32_t count =
      Beauty_SkinPassStrips(image->width, image->height, maskWidth, image->format, nullptr, 0);
  p.strips = static_cast<std::int32_t *>(
      Beauty_Alloc(p.allocator, Beauty_AllocSize(count, 2 * sizeof(std::int32_t))));
  p.jobs =
      static_cast<SkinPassJob *>(Beauty_Alloc(p.allocator, Beauty_AllocSize(count, sizeof(SkinPassJob))));
  if (!p.strips || !p.jobs)
    return FaceStatus_OutOfMemory;
  Beauty_SkinPassStrips(image->width, image->height, maskWidth, image->format, p.strips, count);
  for (std::int32_t i = 0; i < count; ++i) {
    SkinPassJob &job = p.jobs[i];
    job = {};
    job.result = 96;
    job.firstRow = p.strips[2 * i];
    job.endRow = p.strips[2 * i + 1];
    job.image = image;
    // Tables, mask and photo are shared by the jobs; the row range and maskRow are each job's own.
    job.diff = p.tables;
    job.base = p.tables + 256;
    job.mask = &p.mask;
    job.gainR = p.tables + 512;
    job.gainG = p.tables + 512 + 768;
    job.gainB = p.tables + 512 + 2 * 768;
    job.tone = tone;
    job.colour = colour;
    // Raised before the allocation below. The job was cleared above, so the destructor finds a
    // null maskRow if that allocation fails.
    p.jobCount = i + 1;
    job.maskRow = static_cast<std::uint8_t *>(Beauty_Alloc(p.allocator, image->width));
    if (!job.maskRow)
      return FaceStatus_OutOfMemory;
  }
  return FaceStatus_Ok;
}

} // namespace

FaceEngineStatus Beauty_RetouchSkinWholeImage(BeautyLibrary *library, BeautyImage *image,
                                              const BeautyFace *faces, std::int32_t count,
                                              const std::int32_t *block) {
  if (!library || !faces || count <= 0 || !block || !usableImage(image))
    return FaceStatus_BadArgument;
  const std::int32_t toneStrength = block[1];
  std::int32_t colourStrength = block[2];
  if (toneStrength < 0 || toneStrength > 255 || colourStrength < 0 || colourStrength > 255)
    return FaceStatus_BadArgument;
  if (toneStrength == 0 && colourStrength == 0)
    return FaceStatus_NothingFound;
  // Halved after the zero test: 200 becomes 100, while 1 becomes 0, which skips the colour balance
  // and leaves flat gains.
  colourStrength /= 2;
  library->usageBits |= BeautyUsage_SkinPass;
  WholeImagePass p(library->allocator);
  FaceEngineStatus status = checkedFaces(library, image, faces, count, &p.list);
  // The last early return: the photo is not bound yet, so there is no chroma to restore.
  if (status != FaceStatus_Ok)
    return status;
  status = Beauty_BindImage(library, 0, nullptr, image, nullptr, nullptr);
  // Points into the library's own binding and is read only while status is FaceStatus_Ok.
  BeautyImage *bound = &library->bound.region.image;
  const std::int32_t chosen = status == FaceStatus_Ok ? Beauty_LargestFace(p.list, count) : -1;
  if (status == FaceStatus_Ok && chosen < 0)
    status = FaceStatus_NothingFound;
  if (status == FaceStatus_Ok) {
    const BeautyRect box = Beauty_SkinPassFaceBox(p.list[chosen].rect, 4, bound->format);
    // Without workers the copies stay empty and the analysis below fails.
    Beauty_BuildAnalysisCopies(p.allocator, bound, box, &p.crop, &p.whole);
    // Held back rather than tested at once: the colour stage still runs after a tone failure, on
    // an untoned crop. Either failure ends the pass, and the colour status is the one reported if
    // both fail.
    const FaceEngineStatus toneStatus = toneStage(p, toneStrength);
    FaceEngineStatus colourStatus = FaceStatus_Ok;
    if (colourStrength != 0)
      colourStatus = colourStage(p, toneStrength, toneStrength != 0 && toneStatus == FaceStatus_Ok);
    status = colourStatus != FaceStatus_Ok ? colourStatus : toneStatus;
    // The copies only feed the curves, so they go before the mask and strip buffers are allocated.
    // The destructor frees both again, which relies on Beauty_ImageFree leaving the image empty.
    Beauty_ImageFree(p.allocator, &p.crop);
    Beauty_ImageFree(p.allocator, &p.whole);
  }
  BeautyJobFunction function = nullptr;
  if (status == FaceStatus_Ok) {
    // Planar and semi-planar layouts share one job function, packed ones use the other; any other
    // format stops here, before a strip is built.
    switch (bound->format) {
    case BeautyFormat_Planar444:
    case BeautyFormat_Planar422:
    case BeautyFormat_SemiPlanar420:
    case BeautyFormat_Planar420:
      function = &Beauty_SkinPassJobPlanar;
      break;
    case BeautyFormat_YCbYCr:
    case BeautyFormat_CbYCrY:
      function = &Beauty_SkinPassJobPacked;
      break;
    default:
      status = FaceStatus_UnsupportedFormat;
    }
  }
  std::uint32_t maskWidth = 0;
  // The mask follows the first face of the list, whereas the curves came from the largest.
  if (status == FaceStatus_Ok)
    status = buildMask(p, *bound, p.list[0].rect, &maskWidth);
  if (status == FaceStatus_Ok)
    status = buildTables(p, colourStrength != 0);
  // A requested colour strength of 200, halved to 100, gives 100 * 180 / 255 = 70; the full 255
  // becomes 127 and gives 89.
  if (status == FaceStatus_Ok)
    status = buildJobs(p, bound, maskWidth, std::uint8_t(toneStrength),
                       std::uint8_t(std::min(colourStrength * 180 / 255, 89)));
  if (status == FaceStatus_Ok)
    status = Beauty_WorkerPoolCreate(p.allocator, &p.pool);
  for (std::int32_t i = 0; status == FaceStatus_Ok && i < p.jobCount; ++i)
    // A strip that cannot be queued would stay uncorrected: no strip runs then.
    if (Beauty_WorkerPoolPost(p.pool, function, &p.jobs[i], sizeof(SkinPassJob)) != FaceStatus_Ok)
      status = FaceStatus_PassOutOfMemory;
  if (status == FaceStatus_Ok) {
    // Started only with the whole set of strips queued. The wait matters twice: the jobs point
    // into buffers that p frees on return, and the chroma may be put back only when no strip is
    // still working.
    Beauty_WorkerPoolStart(p.pool);
    Beauty_WorkerPoolWait(p.pool);
    Beauty_WorkerPoolStop(p.pool);
  }
  Beauty_RestoreChroma(library);
  return status;
}

FaceEngineStatus Beauty_AnalyseSkinLevels(BeautyLibrary *library, const BeautyImage *image,
                                          const BeautyFace *faces, std::int32_t count,
                                          std::uint8_t *toneLevel, std::uint8_t *colourLevel) {
  if (!library || !faces || count <= 0 || !usableImage(image) || !toneLevel || !colourLevel)
    return FaceStatus_BadArgument;
  library->usageBits |= BeautyUsage_SkinLevels;
  FaceAllocator *allocator = library->allocator;
  SkinPassFace *list = nullptr;
  FaceEngineStatus status = checkedFaces(library, image, faces, count, &list);
  if (status != FaceStatus_Ok)
    return status;
  // The binding only reorders a Cr-first photo's chroma in place, and puts it back below.
  status = Beauty_BindImage(library, 0, nullptr, const_cast<BeautyImage *>(image), nullptr, nullptr);
  const std::int32_t chosen = status == FaceStatus_Ok ? Beauty_LargestFace(list, count) : -1;
  if (status == FaceStatus_Ok && chosen < 0)
    status = FaceStatus_NothingFound;
  BeautyImage crop = {}, whole = {};
  FaceToneAnalysis tone = {};
  std::int32_t *gains = nullptr;
  if (status == FaceStatus_Ok) {
    const BeautyImage *bound = &library->bound.region.image;
    // The box is asked for with 2 here but with 4 in the retouch, so the two may analyse different
    // crops.
    const BeautyRect box = Beauty_SkinPassFaceBox(list[chosen].rect, 2, bound->format);
    status = Beauty_BuildAnalysisCopies(allocator, bound, box, &crop, &whole);
  }
  if (status == FaceStatus_Ok)
    status = Beauty_BuildToneCurves(allocator, &whole, &crop, &tone);
  // Reads the crop as copied, without the toning that colourStage may apply before its balance.
  if (status == FaceStatus_Ok)
    status = Beauty_SkinColourBalance(allocator, &crop, &gains);
  if (status == FaceStatus_Ok) {
    *toneLevel = Beauty_SkinToneLevel(tone);
    *colourLevel = Beauty_SkinColourLevel(gains);
  }
  // Shared by success and failure: the locals start null or empty, so steps that did not run leave
  // nothing to release.
  Beauty_Free(allocator, gains);
  Beauty_FreeToneCurves(allocator, &tone);
  Beauty_ImageFree(allocator, &crop);
  Beauty_ImageFree(allocator, &whole);
  Beauty_Free(allocator, list);
  Beauty_RestoreChroma(library);
  return status;
}
