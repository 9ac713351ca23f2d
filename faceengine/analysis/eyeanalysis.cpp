/*
 * Runs the analysis of one eye as a job: the eye box is resampled to an upright crop 100 columns
 * wide, the band step cuts that down to the eye area, and the sclera step and circle fit then work
 * on the area. mapCircle turns the fitted circle back into image pixels before the eyelids are
 * estimated from it. The steps pass their findings on through the job's scan, so their order is
 * fixed, and the first failing step ends the job with its status.
 */
#include <cstdint>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/eyeband.h"
#include "faceengine/analysis/eyecrop.h"
#include "faceengine/analysis/eyelids.h"
#include "faceengine/analysis/irisfit.h"

namespace {

constexpr std::int32_t kCropWidth = 100;
// Below this side an eye box holds an iris of about six pixels, too few for the edge traces: the fit
// then follows noise to a circle anywhere in the box.
constexpr std::int32_t kSmallestEyeBox = 16;

// The circle of the eye-area crop in image pixels; false when the area's rows cannot be counted (an
// empty or extremely flat area).
bool mapCircle(const BeautyEyeScan &scan, std::int32_t rotationClass, BeautyEyeAnalysis *eye) {
  const std::int64_t x = scan.area.x, y = scan.area.y, w = scan.area.width, h = scan.area.height;
  const bool upright = rotationClass == 0 || rotationClass == 180;
  const std::int64_t across = upright ? w : h, along = upright ? h : w;
  if (across <= 0 || along <= 0)
    return false;
  // The area's height in crop rows, at 100 columns across. For 200 by 120 pixels: 120 * 1024 / 200
  // = 614, and 61400 >> 10 = 59.
  const std::int64_t rows = ((along * 1024 / across) * 100) >> 10;
  if (rows <= 0)
    return false;
  const std::int64_t cx = scan.circleX, cy = scan.circleY, r = scan.circleRadius;
  std::int64_t ix = 0, iy = 0;
  // Undoes the sampling directions of Beauty_FillEyeCrop and must change with them. At 180 just
  // the rows are reversed there, so the column is not mirrored here either.
  switch (rotationClass) {
  case 0:
    ix = x + cx * w / 100;
    iy = y + cy * h / rows;
    break;
  case 180:
    ix = x + cx * w / 100;
    iy = y + (rows - cy) * h / rows;
    break;
  case 90:
    ix = x + (rows - cy) * w / rows;
    iy = y + cx * h / 100;
    break;
  default:
    ix = x + cy * w / rows;
    iy = y + (100 - cx) * h / 100;
    break;
  }
  // The result is written after the checks above, so a false return leaves eye untouched.
  eye->area = scan.area;
  eye->found = 1;
  eye->centreX = static_cast<std::int32_t>(ix);
  eye->centreY = static_cast<std::int32_t>(iy);
  eye->radius = static_cast<std::int32_t>(r * along / rows);
  return true;
}

FaceEngineStatus analyseEye(BeautyEyeJob &job, BeautyImage *area) {
  FaceAllocator *allocator = job.allocator;
  const BeautyRect box = *job.eyeBox;
  if (box.width <= 0 || box.height <= 0)
    return FaceStatus_BadArgument;
  const std::int32_t cropRows = Beauty_EyeCropHeight(box.width, box.height);
  if (cropRows > 0 && (box.width < kSmallestEyeBox || box.height < kSmallestEyeBox))
    return FaceStatus_NothingFound;
  BeautyImage crop{};
  FaceEngineStatus status = Beauty_ImageAllocGray(
      allocator, &crop, kCropWidth, static_cast<std::uint32_t>(cropRows));
  if (status != FaceStatus_Ok)
    return status;
  status = Beauty_FillEyeCrop(job.image, &box, job.angle, &crop);
  if (status != FaceStatus_Ok) {
    // The crop still belongs to this function here; from the band step on it does not, as that
    // step frees it on failure too.
    Beauty_ImageFree(allocator, &crop);
    return status;
  }
  BeautyEyeScan &scan = *job.scan;
  status = Beauty_EyeBandStep(allocator, &crop, &box, job.angle, &scan, area);
  if (status != FaceStatus_Ok)
    return status;

  // The boundaries hold one entry per row of the cut area, so they cannot be allocated before the
  // band step has set its height.
  const std::uint32_t rows = area->height;
  scan.leftBoundary =
      static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(rows, sizeof(std::int32_t))));
  scan.rightBoundary =
      static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(rows, sizeof(std::int32_t))));
  auto *histogram = static_cast<std::int32_t *>(Beauty_Alloc(allocator, 256 * sizeof(std::int32_t)));
  if (!scan.leftBoundary || !scan.rightBoundary || !histogram)
    status = FaceStatus_OutOfMemory;
  if (status == FaceStatus_Ok)
    status = Beauty_ScleraStep(allocator, area, histogram, &scan);
  Beauty_Free(allocator, histogram);
  if (status == FaceStatus_Ok)
    status = Beauty_FitIrisCircle(allocator, &scan, area);
  // A circle whose area rows cannot be counted is no iris.
  if (status == FaceStatus_Ok && !mapCircle(scan, job.rotationClass, job.eyeResult))
    status = FaceStatus_NothingFound;
  // The pointers are cleared as well as freed because scan outlives this call and would otherwise
  // keep dangling ones.
  if (status != FaceStatus_Ok) {
    Beauty_Free(allocator, scan.leftBoundary);
    Beauty_Free(allocator, scan.rightBoundary);
    scan.leftBoundary = nullptr;
    scan.rightBoundary = nullptr;
    return status;
  }
  // From here the boundaries stay in scan, even if the eyelid step fails, and the holder of the
  // job has to free them.
  return Beauty_EstimateEyelids(allocator, job.eyeResult, job.rotationClass, area);
}

} // namespace

void Beauty_AnalyseEyeJob(void *argument) {
  auto *job = static_cast<BeautyEyeJob *>(argument);
  if (!job)
    return;
  if (!job->allocator || !job->image || !job->eyeBox || !job->eyeResult || !job->scan) {
    job->status = FaceStatus_BadArgument;
    return;
  }
  // Starts empty so that it can be freed below even when analyseEye returns before the band step
  // fills it.
  BeautyImage area{};
  const FaceEngineStatus status = analyseEye(*job, &area);
  Beauty_ImageFree(job->allocator, &area);
  job->status = status;
}
