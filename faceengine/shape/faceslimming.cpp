/*
 * Picks a mesh density from the smallest active face, creates a warp of that size, adds one
 * deformation for each face whose frame can be mapped, and renders the result over the bound
 * image. The warp belongs to Beauty_SlimFace, which must destroy it on each path after creation. A
 * face that is skipped or refused does not stop the others.
 */
#include "faceengine/shape/faceslimming.h"

#include <algorithm>
#include <climits>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/shape/beautywarp.h"
#include "faceengine/shape/slimframe.h"
#include "faceengine/shape/warprender.h"

void Beauty_SlimMeshSize(const BeautyLibrary *library, std::uint32_t *cols, std::uint32_t *rows) {
  const BeautyBoundState &b = library->bound;
  // With no active face this start value stays, the quotient below becomes 0 and the clamp gives
  // the coarsest mesh, 20.
  std::int64_t m = INT32_MAX;
  for (std::int32_t i = 0; library->work && i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    if (r.active)
      m = std::min<std::int64_t>(m, std::min(r.face.rect.width, r.face.rect.height));
  }
  std::uint32_t l = 50;
  // A short work side of 720 and a smallest face side of 400 give 17 * 720 / 400 = 30. The test
  // also keeps a zero face side out of the division, leaving 50.
  if (m > 0)
    l = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(17u * std::uint64_t(std::min(b.workWidth, b.workHeight)) / std::uint64_t(m), 20, 50));
  const std::uint64_t W = std::max(b.imageWidth, 1u), H = std::max(b.imageHeight, 1u);
  // The longer image side gets l nodes and the other its proportional share: l = 30 on 1280 x 720
  // gives 30 by 16.
  std::uint64_t c = l, r = l;
  if (W > H)
    r = l * H / W;
  else
    c = l * W / H;
  // A very long and narrow image still gets a cell between the two outer rings.
  *cols = static_cast<std::uint32_t>(std::max<std::uint64_t>(c, 4));
  *rows = static_cast<std::uint32_t>(std::max<std::uint64_t>(r, 4));
}

FaceEngineStatus Beauty_SlimFace(BeautyLibrary *library) {
  if (!library || !library->allocator)
    return FaceStatus_Failed;
  std::uint32_t cols = 0, rows = 0;
  Beauty_SlimMeshSize(library, &cols, &rows);
  BeautyImage *image = &library->bound.region.image;
  BeautyWarp *warp = Beauty_WarpCreate(library->allocator, library->bound.imageWidth, library->bound.imageHeight,
                                       cols, rows);
  if (!warp)
    return FaceStatus_Failed;
  bool added = false;
  // Returned only if no deformation was added; a later refusal replaces an earlier one.
  FaceEngineStatus refused = FaceStatus_NothingFound;
  for (std::int32_t i = 0; library->work && i < library->workCount; ++i) {
    const BeautyFaceWork &r = library->work[i];
    BeautySlimFace face;
    if (r.face.eyeBox1.width == 0 || r.face.eyeBox1.height == 0 || r.face.eyeBox2.width == 0 ||
        r.face.eyeBox2.height == 0 || !Beauty_MapSlimFrame(library, r, &face))
      continue;
    // Largest squared distance between two corners, in 64 bits because the squares can exceed 32.
    std::int64_t q = 0;
    for (int a = 0; a < 4; ++a)
      for (int c = a + 1; c < 4; ++c) {
        const std::int64_t dx = face.corners[a].x - face.corners[c].x, dy = face.corners[a].y - face.corners[c].y;
        q = std::max(q, dx * dx + dy * dy);
      }
    // Half the longest diagonal, plus one for what integer division loses: corners of a 300 x 400
    // rectangle give 500 / 2 + 1 = 251.
    const std::int32_t radius =
        static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(q)) / 2 + 1);
    const BeautyDeformationSpec spec = {3, face.centre.x, face.centre.y, radius, 0, 0, 0, -45};
    const FaceEngineStatus status = warp->operations->addDeformation(warp, &spec, nullptr);
    added = added || status == FaceStatus_Ok;
    if (status != FaceStatus_Ok)
      refused = status;
  }
  // No face to slim, or none whose deformation could be kept.
  if (!added) {
    warp->operations->destroy(warp);
    return refused;
  }
  const FaceEngineStatus status = warp->operations->applyThreaded(library, warp, image, image, nullptr, nullptr);
  warp->operations->destroy(warp);
  return status;
}
