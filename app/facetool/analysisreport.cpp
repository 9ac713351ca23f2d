/*
 * Copies what the engine keeps of one analysed face into a ReportedAnalysis, in pixels of the
 * whole photo. reportedAnalysis fetches the record by face id, rebuilds the face box and eye boxes
 * from the VTL_FACE, and fills the result part by part with the place helpers. Eyes and
 * catchlights are stored relative to the face box and are moved by its corner; cheeks and head
 * corners are taken as they are. A part that was not found keeps its default value and its flag
 * stays false.
 */
#include "app/facetool/analysisreport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/analysis/mouthanalysis.h"
#include "faceengine/engine/facegeometry.h"

namespace {

// The lids are kept along the face's vertical axis: y for upright and upside-down faces, x for faces
// turned a quarter (face-relative by the face y either way).
void placeEye(const BeautyEyeAnalysis &eye, const VTL_FACE &face, ReportedAnalysis::Eye &out) {
  out.centre = {eye.centreX + face.x, eye.centreY + face.y};
  out.radius = eye.radius;
  const std::int32_t upper = eye.upperLid + face.y, lower = eye.lowerLid + face.y;
  if (Beauty_RotationClass(face.roll) == 90 || Beauty_RotationClass(face.roll) == -90) {
    out.upperLid = {upper, out.centre.y};
    out.lowerLid = {lower, out.centre.y};
  } else {
    out.upperLid = {out.centre.x, upper};
    out.lowerLid = {out.centre.x, lower};
  }
}

std::vector<VTL_POINT> gridLine(const BeautyMouthGrid &grid, const std::int32_t *rows, std::int32_t columns) {
  std::vector<VTL_POINT> line;
  // Testing rows in the condition makes a missing row array give an empty line.
  for (std::int32_t j = 0; rows && j < columns; ++j) {
    const BeautyPoint p = Beauty_MouthGridPoint(grid, j, rows[j]);
    line.push_back({p.x, p.y});
  }
  return line;
}

void placeMouth(const BeautyFaceAnalysis &entry, const BeautyFace &record, std::int32_t width,
                std::int32_t height, ReportedAnalysis &out) {
  BeautyMouthGrid grid{};
  const BeautyMouthAnalysis &mouth = entry.mouth;
  // A positive width is needed beyond this point: the corners are clamped to 0..gridWidth - 1, and
  // std::clamp is undefined when the upper bound is below the lower. The lip rows may be missing,
  // since gridLine accepts null, but mouthLine is indexed directly.
  if (!mouth.done || !mouth.mouthLine || mouth.gridWidth <= 0 ||
      !Beauty_MouthGridOfFace(record, width, height, &grid))
    return;
  out.mouthFound = true;
  out.upperLip = gridLine(grid, mouth.upperLip, mouth.gridWidth);
  out.mouthLine = gridLine(grid, mouth.mouthLine, mouth.gridWidth);
  out.lowerLip = gridLine(grid, mouth.lowerLip, mouth.gridWidth);
  for (int i = 0; i < 2; ++i) {
    // A corner outside the grid moves to the nearest column: with gridWidth 40, corner 40 becomes
    // 39.
    const std::int32_t column = std::clamp(i == 0 ? mouth.leftCorner : mouth.rightCorner, 0, mouth.gridWidth - 1);
    const BeautyPoint p = Beauty_MouthGridPoint(grid, column, mouth.mouthLine[column]);
    out.mouthCorners[static_cast<std::size_t>(i)] = {p.x, p.y};
  }
}

void placeFaceShape(const BeautyFaceShape &shape, const BeautyFace &record, ReportedAnalysis &out) {
  if (!shape.valid)
    return;
  out.faceShapeFound = true;
  out.sideLeft = shape.sideLeft;
  out.sideRight = shape.sideRight;
  for (int i = 0; i < 4; ++i)
    out.headBox[static_cast<std::size_t>(i)] = {shape.corners[i].x, shape.corners[i].y};
  const BeautyRect &a = record.eyeBox1, &b = record.eyeBox2;
  // The halves are integer divisions, so a box 15 wide has its centre 7 from its left edge.
  const double ax = a.x + a.width / 2, ay = a.y + a.height / 2, bx = b.x + b.width / 2, by = b.y + b.height / 2;
  const double length = std::hypot(bx - ax, by - ay);
  // Eye centres that coincide give no direction and would divide by zero; the sides then keep
  // their default points although faceShapeFound is already set.
  if (length <= 0)
    return;
  // Eye centres (100,200) and (160,280) are 100 apart, so the unit vector is (0.6,0.8) and the
  // midpoint (130,240); a side offset of 100 reaches (190,320).
  const double ux = (bx - ax) / length, uy = (by - ay) / length, mx = (ax + bx) / 2, my = (ay + by) / 2;
  for (int i = 0; i < 2; ++i) {
    const double side = i == 0 ? shape.sideLeft : shape.sideRight;
    out.sides[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(std::lround(mx + side * ux)),
                                              static_cast<std::int32_t>(std::lround(my + side * uy))};
  }
}

} // namespace

bool reportedAnalysis(const FaceEngine *engine, const VTL_FACE &face, std::int32_t width, std::int32_t height,
                      ReportedAnalysis &out) {
  BeautyFaceCacheRecord record;
  if (FaceEngine_GetFaceAnalysis(engine, face.id, &record) != FaceStatus_Ok)
    return false;
  BeautyFaceAnalysis entry;
  // The record must begin with the layout of BeautyFaceAnalysis and be at least as large.
  std::memcpy(static_cast<void *>(&entry), &record, sizeof(entry));
  // Cleared after the lookup, so a false return leaves the caller's out untouched.
  out = ReportedAnalysis{};
  out.features = face.applicableFeatures;
  // The face as the library saw it: its box and the eye boxes the engine makes from its eyes.
  BeautyFace seen{};
  seen.rect = {face.x, face.y, face.width, face.height};
  seen.roll = face.roll;
  Beauty_EyeBoxesFromPoints(face.eye1, face.eye2, width, height, &seen.eyeBox1, &seen.eyeBox2);

  // The inner lips are landmarks 62 to 67, so a face with just the 62 located points has none.
  if (face.landmarks && face.landmarkCount >= 68) {
    out.innerLips.assign(face.landmarks + 62, face.landmarks + 68);
    // Pairs 62 with 65, 63 with 66 and 64 with 67 and keeps the largest vertical gap: 4, 12 and 5
    // give 12.
    for (int i = 0; i < 3; ++i)
      out.mouthOpening = std::max(out.mouthOpening, std::abs(face.landmarks[65 + i].y - face.landmarks[62 + i].y));
  }
  placeMouth(entry, seen, width, height, out);
  if (entry.eyesFound == 1) {
    out.irisesFound = true;
    for (int i = 0; i < 2; ++i)
      placeEye(entry.eyes[i], face, out.eyes[static_cast<std::size_t>(i)]);
  }
  if (entry.catchlightPrepared) {
    out.catchlightsPrepared = true;
    for (int i = 0; i < 2; ++i) {
      const BeautyRect &box = entry.catchlightEyes[i].area;
      ReportedAnalysis::Catchlight &light = out.catchlights[static_cast<std::size_t>(i)];
      light.box = {box.x + face.x, box.y + face.y, box.width, box.height};
      const BeautyPoint &p = entry.catchlightPoints[i];
      // A point at (0,0) stands for not found. light.point is filled either way, so readers must
      // test pointFound first.
      light.pointFound = entry.catchlightPointsSearched && (p.x != 0 || p.y != 0);
      light.point = {p.x + face.x, p.y + face.y};
    }
  }
  if (entry.cheeksReady) {
    out.cheeksFound = true;
    for (int i = 0; i < 2; ++i) {
      const BeautyRect &box = entry.cheekBoxes[i];
      out.cheeks[static_cast<std::size_t>(i)] = {box.x, box.y, box.width, box.height};
    }
  }
  placeFaceShape(entry.faceShape, seen, out);
  return true;
}
