/*
 * Prepares what a skin pass needs before it touches pixels: a checked face list, the face to
 * analyse, and two small RGB copies of the photo. The face list is validated first, since the
 * later geometry relies on non-negative sizes inside the image. A face is then reduced to a
 * central box, and two worker threads scale the box and the whole image in the source format
 * before converting the small results to RGB. Both threads read the same image and use the same
 * allocator, but each writes its own target.
 */
#include "faceengine/skinpass/skinpassinputs.h"

#include <algorithm>
#include <cstring>

#include "faceengine/kit/beautyworker.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/regionimage.h"

namespace {

bool present(const BeautyRect &box) {
  return box.width != 0 && box.height != 0;
}

// Clamps a rectangle to [0, W) x [0, H); one lying wholly outside keeps no area.
void clampToImage(BeautyRect *rect, std::int64_t w, std::int64_t h) {
  std::int64_t x0 = std::clamp<std::int64_t>(rect->x, 0, w);
  std::int64_t y0 = std::clamp<std::int64_t>(rect->y, 0, h);
  // The far edge is summed in 64 bits, so a large x plus width cannot overflow. With w = 640, x =
  // -20 and width 100 give x0 = 0, x1 = 80: the part outside is cut off, not shifted in.
  std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t(rect->x) + rect->width, 0, w);
  std::int64_t y1 = std::clamp<std::int64_t>(std::int64_t(rect->y) + rect->height, 0, h);
  // An empty result still gets an origin of at most w - 1, h - 1, so it names a pixel inside the
  // image.
  if (x1 <= x0 || y1 <= y0) {
    *rect = {std::int32_t(std::min(x0, w - 1)), std::int32_t(std::min(y0, h - 1)), 0, 0};
    return;
  }
  *rect = {std::int32_t(x0), std::int32_t(y0), std::int32_t(x1 - x0), std::int32_t(y1 - y0)};
}

bool eyeBoxFits(const BeautyRect &box, const BeautyRect &face, std::int64_t w, std::int64_t h) {
  if (!present(box))
    return true;
  std::int64_t right = std::int64_t(box.x) + box.width;
  std::int64_t bottom = std::int64_t(box.y) + box.height;
  // A box with a negative size and no zero size counts as present and is refused here.
  if (box.x < 0 || box.y < 0 || box.width < 1 || box.height < 1 || right > w || bottom > h)
    return false;
  std::int64_t faceRight = std::int64_t(face.x) + face.width;
  std::int64_t faceBottom = std::int64_t(face.y) + face.height;
  // The comparison includes equality, so a box that merely touches the face's edge passes: right =
  // 100 against face.x = 100 is accepted.
  return std::min(right, faceRight) >= std::max<std::int64_t>(box.x, face.x) &&
         std::min(bottom, faceBottom) >= std::max<std::int64_t>(box.y, face.y);
}

std::uint8_t clampByte(std::int64_t v) {
  return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The factors are scaled by 65536. For y = 100, cb = 128, cr = 138, red is (6553600 + 918810) /
// 65536 = 114 and blue stays 100; cb = cr = 128 gives three equal components.
void writeRgb(std::uint8_t *out, int y, int cb, int cr) {
  std::int64_t luma = 65536 * std::int64_t(y);
  out[0] = clampByte(Beauty_RoundShift(luma + 91881 * std::int64_t(cr - 128), 16));
  out[1] = clampByte(
      Beauty_RoundShift(luma - 22554 * std::int64_t(cb - 128) - 46802 * std::int64_t(cr - 128), 16));
  out[2] = clampByte(Beauty_RoundShift(luma + 116130 * std::int64_t(cb - 128), 16));
}

bool hasPlanes(const BeautyImage *image) {
  if (!image || image->width == 0 || image->height == 0 || image->format == 0)
    return false;
  // Grey and formats from 0x50000000 up are taken as one plane without asking the kit.
  int planes = image->format >= 0x50000000 || image->format == BeautyFormat_Gray
                   ? 1
                   : Beauty_FormatPlaneCount(image->format);
  for (int p = 0; p < planes; ++p)
    if (!image->planes[p].data || image->planes[p].stride == 0)
      return false;
  return true;
}

} // namespace

FaceEngineStatus Beauty_CheckSkinPassFaces(SkinPassFace *faces, std::int32_t count, std::uint32_t width,
                                           std::uint32_t height, std::int32_t *noFaceIds) {
  if (!noFaceIds || count < 0 || (count > 0 && !faces) || width == 0 || height == 0)
    return FaceStatus_BadArgument;
  *noFaceIds = 0;
  // Stays true for an empty list, so a count of 0 sets *noFaceIds to 1.
  bool allZero = true;
  for (std::int32_t i = 0; i < count; ++i)
    allZero = allZero && faces[i].id == 0;
  if (allZero) {
    *noFaceIds = 1;
  } else {
    // Once one id is non-zero, the ids must all differ, zero included: 0, 0, 5 is refused, while
    // 0, 0, 0 never gets here.
    for (std::int32_t i = 0; i < count; ++i)
      for (std::int32_t j = i + 1; j < count; ++j)
        if (faces[i].id == faces[j].id)
          return FaceStatus_BadArgument;
  }
  std::int64_t w = width, h = height;
  for (std::int32_t i = 0; i < count; ++i) {
    // Works on a copy, so the eye boxes are compared with the clamped face while the caller's list
    // stays untouched.
    BeautyRect rect = faces[i].rect;
    if (rect.width < 0 || rect.height < 0)
      return FaceStatus_BadArgument;
    clampToImage(&rect, w, h);
    if (!eyeBoxFits(faces[i].eyeBox1, rect, w, h) || !eyeBoxFits(faces[i].eyeBox2, rect, w, h))
      return FaceStatus_BadArgument;
  }
  // Written only once the whole list passed, so a refused list is left as it came.
  for (std::int32_t i = 0; i < count; ++i)
    clampToImage(&faces[i].rect, w, h);
  return FaceStatus_Ok;
}

std::int32_t Beauty_LargestFace(const SkinPassFace *faces, std::int32_t count) {
  std::int32_t best = -1;
  std::int64_t bestArea = 0;
  for (std::int32_t i = 0; faces && i < count; ++i) {
    // Expects the non-negative sizes that Beauty_CheckSkinPassFaces ensures; two negative ones
    // would multiply to a positive area.
    std::int64_t area = std::int64_t(faces[i].rect.width) * faces[i].rect.height;
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  return best;
}

BeautyRect Beauty_SkinPassFaceBox(const BeautyRect &face, std::int32_t divisor, BeautyPixelFormat format) {
  std::int32_t m = std::max(face.width, face.height);
  // The same cut is taken from both sides. A 200 x 160 face with divisor 4 loses 50 and becomes
  // 150 x 110, moved in by 25. A 300 x 100 face with divisor 2 gets height -50, which
  // Beauty_FaceCropSize answers with 0 x 0. The divisor must not be 0.
  std::int32_t cut = m / divisor;
  BeautyRect box = {face.x + cut / 2, face.y + cut / 2, face.width - cut, face.height - cut};
  unsigned family = Beauty_FormatFamily(format);
  // Family 2 shares chroma between two columns, family 3 also between two rows. Rounding origin
  // and size down never moves the far edge outward.
  if (family == 2 || family == 3) {
    box.x &= ~1;
    box.width &= ~1;
  }
  if (family == 3) {
    box.y &= ~1;
    box.height &= ~1;
  }
  return box;
}

void Beauty_FaceCropSize(const BeautyRect &box, BeautyPixelFormat format, std::uint32_t *width,
                         std::uint32_t *height) {
  unsigned family = Beauty_FormatFamily(format);
  *width = *height = 0;
  if (box.width <= 0 || box.height <= 0)
    return;
  // The long side is 100, already even, so just the short side may need adjusting: 55 x 100 gives
  // width 55, then 56 in a chroma-paired format. A very thin box can reach 0, as 1 x 200 does.
  if (box.width < box.height) {
    *height = 100;
    *width = std::uint32_t(std::int64_t(box.width) * 100 / box.height);
    if ((*width & 1) && (family == 2 || family == 3))
      ++*width;
  } else {
    *width = 100;
    *height = std::uint32_t(std::int64_t(box.height) * 100 / box.width);
    if ((*height & 1) && family == 3)
      ++*height;
  }
}

FaceEngineStatus Beauty_ConvertToRgb(const BeautyImage *source, BeautyImage *target) {
  if (!hasPlanes(source) || !hasPlanes(target) || source->width != target->width ||
      source->height != target->height)
    return FaceStatus_BadArgument;
  BeautyPixelFormat from = source->format;
  if (!((from >= 0x10000000 && from <= 0x3FFFFFFF) || from == BeautyFormat_Gray))
    return FaceStatus_BadArgument;
  if (target->format != BeautyFormat_Rgb24 && target->format != BeautyFormat_Packed4)
    return FaceStatus_BadArgument;
  // With a step of 4 the fourth byte of each pixel is left as it was.
  const std::uint32_t step = target->format == BeautyFormat_Rgb24 ? 3 : 4;
  const std::uint32_t w = source->width;
  for (std::uint32_t y = 0; y < source->height; ++y) {
    std::uint8_t *out = target->planes[0].data + std::int64_t(target->planes[0].stride) * y;
    const std::uint8_t *luma = source->planes[0].data + std::int64_t(source->planes[0].stride) * y;
    auto row = [&](int plane, std::uint32_t r) {
      return source->planes[plane].data + std::int64_t(source->planes[plane].stride) * r;
    };
    switch (from) {
    case BeautyFormat_Planar444:
      for (std::uint32_t x = 0; x < w; ++x)
        writeRgb(out + step * x, luma[x], row(1, y)[x], row(2, y)[x]);
      break;
    case BeautyFormat_Planar422:
      for (std::uint32_t x = 0; x < w; ++x)
        writeRgb(out + step * x, luma[x], row(1, y)[x / 2], row(2, y)[x / 2]);
      break;
    case BeautyFormat_Planar420:
      // Chroma is repeated, not interpolated: the four pixels of a 2 x 2 block read the same Cb
      // and Cr.
      for (std::uint32_t x = 0; x < w; ++x)
        writeRgb(out + step * x, luma[x], row(1, y / 2)[x / 2], row(2, y / 2)[x / 2]);
      break;
    case BeautyFormat_SemiPlanar420:
    case BeautyFormat_SemiPlanar420Swapped: {
      const std::uint8_t *chroma = row(1, y / 2);
      int cbAt = from == BeautyFormat_SemiPlanar420 ? 0 : 1;
      for (std::uint32_t x = 0; x < w; ++x)
        writeRgb(out + step * x, luma[x], chroma[2 * (x / 2) + cbAt], chroma[2 * (x / 2) + 1 - cbAt]);
      break;
    }
    case BeautyFormat_YCbYCr:
      for (std::uint32_t x = 0; x < w; ++x) {
        // Two pixels share four bytes: x = 5 starts at byte 8 and takes luma from 10, Cb from 9
        // and Cr from 11. With an odd width the last pixel still reads its pair's Cr, so a row
        // must hold that whole pair.
        const std::uint8_t *pair = luma + 4 * (x / 2);
        writeRgb(out + step * x, pair[2 * (x & 1)], pair[1], pair[3]);
      }
      break;
    case BeautyFormat_CbYCrY:
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t *pair = luma + 4 * (x / 2);
        writeRgb(out + step * x, pair[1 + 2 * (x & 1)], pair[0], pair[2]);
      }
      break;
    case BeautyFormat_Gray:
      for (std::uint32_t x = 0; x < w; ++x)
        out[step * x] = out[step * x + 1] = out[step * x + 2] = luma[x];
      break;
    default:
      return FaceStatus_Ok;
    }
  }
  return FaceStatus_Ok;
}

void Beauty_FaceCropJob(void *argument) {
  AnalysisCopyJob *job = static_cast<AnalysisCopyJob *>(argument);
  // Clears the record without releasing planes, so the target must own none on entry.
  std::memset(job->target, 0, sizeof *job->target);
  if (!Beauty_ImageIsValid(job->source)) {
    job->result = FaceStatus_BadArgument;
    return;
  }
  std::uint32_t w = 0, h = 0;
  Beauty_FaceCropSize(job->box, job->source->format, &w, &h);
  // Starts zeroed because the free at the end runs even when the allocation failed.
  BeautyImage scaled = {};
  FaceEngineStatus status = Beauty_ImageAlloc(job->allocator, &scaled, w, h, job->source->format);
  if (status == FaceStatus_Ok) {
    BeautyRegionImage region = {};
    region.image = *job->source;
    status = Beauty_ScaleRegionToImage(&region, &job->box, &scaled);
  }
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAlloc(job->allocator, job->target, w, h, BeautyFormat_Rgb24);
  // Scaling came first, so the conversion handles the small crop instead of the full box.
  if (status == FaceStatus_Ok) {
    status = Beauty_ConvertToRgb(&scaled, job->target);
    if (status != FaceStatus_Ok)
      Beauty_ImageFree(job->allocator, job->target);
  }
  Beauty_ImageFree(job->allocator, &scaled);
  job->result = status;
}

void Beauty_WholeImageCopyJob(void *argument) {
  AnalysisCopyJob *job = static_cast<AnalysisCopyJob *>(argument);
  std::memset(job->target, 0, sizeof *job->target);
  BeautyImage scaled = {};
  FaceEngineStatus status = Beauty_ImageScaleToMaxSide(job->allocator, job->source, 640, &scaled);
  // The target takes its size from the scaled image, since the scaling call decides it.
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAlloc(job->allocator, job->target, scaled.width, scaled.height, BeautyFormat_Rgb24);
  if (status == FaceStatus_Ok) {
    status = Beauty_ConvertToRgb(&scaled, job->target);
    if (status != FaceStatus_Ok)
      Beauty_ImageFree(job->allocator, job->target);
  }
  Beauty_ImageFree(job->allocator, &scaled);
  job->result = status;
}

FaceEngineStatus Beauty_BuildAnalysisCopies(FaceAllocator *allocator, const BeautyImage *image,
                                            const BeautyRect &box, BeautyImage *faceCrop,
                                            BeautyImage *wholeCopy) {
  std::memset(faceCrop, 0, sizeof *faceCrop);
  std::memset(wholeCopy, 0, sizeof *wholeCopy);
  BeautyWorker *first = nullptr;
  BeautyWorker *second = nullptr;
  FaceEngineStatus status = Beauty_WorkerCreate(&first);
  if (status != FaceStatus_Ok)
    return status;
  status = Beauty_WorkerCreate(&second);
  if (status != FaceStatus_Ok) {
    // Nothing has been posted yet, so the first worker has no job to wait for.
    Beauty_WorkerKill(first);
    return status;
  }
  // The workers get pointers to these stack records, so both waits must finish before this
  // function returns. Each job overwrites the initial 96; the results are not read here.
  AnalysisCopyJob crop = {96, allocator, image, box, faceCrop};
  AnalysisCopyJob whole = {96, allocator, image, {}, wholeCopy};
  Beauty_WorkerPost(first, Beauty_FaceCropJob, &crop);
  Beauty_WorkerPost(second, Beauty_WholeImageCopyJob, &whole);
  Beauty_WorkerWait(first);
  Beauty_WorkerWait(second);
  Beauty_WorkerDestroy(first);
  Beauty_WorkerDestroy(second);
  return FaceStatus_Ok;
}
