#pragma once

#include <vector>

#include "document/vtlimage.h"
#include "platform/engine/enginefacerecord.h"
#include "platform/engine/vtlface.h"
#include "tests/views/viewfixture.h"

// The view platform with the engine's face rectangles and the beautification faces that a test sets.
class FacePlatform : public FakeViewPlatform {
public:
  std::vector<EngineFaceRecord> faeFaces;
  std::vector<VTL_FACE> beautyFaces;
  // The engine's answer for the face rectangles; non-zero as for an image not analysed.
  int faeResult = 0;

  int getBeautifyFaces(VTL_FACE **faces, int *count) override;
  int getFaeFaceRects(const EngineFaceRecord **records, int *count) override;
};

// A shown-ready 4000 x 3000 photo over the platform, which the image takes over.
SharedVtlImage makeFaceImage(FacePlatform *platform);

// A face of the given box with its two eyes.
VTL_FACE makeFace(int id, const QRect &box, const QPoint &leftEye, const QPoint &rightEye);
