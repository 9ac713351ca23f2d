#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/beautyrect.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/fixedpoint.h"

// What the face analysis keeps of one face, keyed by face id. The serialised face list stores the
// entries byte for byte, so every record below has a fixed layout; an entry of all zero bytes is free.

// The mouth lines across the mouth grid: one row per grid column for each line (owned arrays).
struct BeautyMouthAnalysis {
  std::int32_t *upperLip;
  std::int32_t *lowerLip;
  std::int32_t *mouthLine;
  std::int32_t leftCorner;
  std::int32_t rightCorner;
  std::int32_t gridWidth;
  // The face rectangle's width in grid columns.
  std::int32_t faceWidth;
  // 1 when the arrays exist and leftCorner < rightCorner.
  std::int32_t done;
  std::int32_t reserved;
};

// One eye: its area, the iris circle and the eyelid positions (image pixels, face-relative once the
// pair is accepted). The lid positions are x coordinates for faces turned by 90 degrees.
struct BeautyEyeAnalysis {
  BeautyRect area;
  std::int32_t found;
  std::int32_t reserved;
  std::int32_t centreX;
  std::int32_t centreY;
  std::int32_t radius;
  std::int32_t upperLid;
  std::int32_t lowerLid;
};

// The sides of the face along the eye line and the turned head box that face slimming reads.
struct BeautyFaceShape {
  std::int32_t sideLeft;
  std::int32_t sideRight;
  std::int32_t refWidth;
  std::int32_t refHeight;
  std::int32_t refCentreX;
  std::int32_t refCentreY;
  // Top-left, top-right, bottom-right, bottom-left before the turn.
  BeautyPoint corners[4];
  std::int32_t valid;
  std::int32_t measured;
};

// The features (BeautyFeature_* bits) whose per-face inputs are ready.
typedef std::uint32_t BeautyAnalysisStatus;

struct BeautyFaceAnalysis {
  std::int32_t faceId;
  std::int32_t reserved0;
  BeautyMouthAnalysis mouth;
  // Cleared with the iris records and carried into the catchlight copy.
  std::int32_t eyeWord;
  BeautyEyeAnalysis eyes[2];
  std::int32_t eyeFaceWidth;
  std::int32_t eyesFound;
  std::int32_t catchlightWord;
  BeautyEyeAnalysis catchlightEyes[2];
  std::int32_t catchlightFaceWidth;
  std::int32_t catchlightPrepared;
  std::int32_t catchlightPointsSearched;
  BeautyPoint catchlightPoints[2];
  BeautyFaceShape faceShape;
  std::int32_t cheeksReady;
  std::int32_t cheekFaceWidth;
  BeautyRect cheekBoxes[2];
  std::int32_t mascaraReady;
  std::int32_t mascaraFaceWidth;
  std::int32_t eyeshadowReady;
  std::int32_t eyeshadowFaceWidth;
  std::int32_t lipstickReady;
  std::int32_t lipstickFaceWidth;
  BeautyAnalysisStatus readyFeatures;
};

static_assert(sizeof(BeautyPoint) == 8 && sizeof(BeautyRect) == 16, "points and rectangles are plain words");
static_assert(sizeof(BeautyMouthAnalysis) == 48 && offsetof(BeautyMouthAnalysis, leftCorner) == 24 &&
                  offsetof(BeautyMouthAnalysis, done) == 40,
              "the mouth record keeps its stored layout");
static_assert(sizeof(BeautyEyeAnalysis) == 44 && offsetof(BeautyEyeAnalysis, centreX) == 24 &&
                  offsetof(BeautyEyeAnalysis, lowerLid) == 40,
              "the eye record keeps its stored layout");
static_assert(sizeof(BeautyFaceShape) == 64 && offsetof(BeautyFaceShape, corners) == 24 &&
                  offsetof(BeautyFaceShape, valid) == 56,
              "the face-shape block keeps its stored layout");
static_assert(sizeof(BeautyFaceAnalysis) == 408 && offsetof(BeautyFaceAnalysis, mouth) == 8 &&
                  offsetof(BeautyFaceAnalysis, mouth.leftCorner) == 32 &&
                  offsetof(BeautyFaceAnalysis, mouth.done) == 48 && offsetof(BeautyFaceAnalysis, eyeWord) == 56 &&
                  offsetof(BeautyFaceAnalysis, eyes) == 60 && offsetof(BeautyFaceAnalysis, eyes[1]) == 104 &&
                  offsetof(BeautyFaceAnalysis, eyeFaceWidth) == 148 &&
                  offsetof(BeautyFaceAnalysis, eyesFound) == 152 &&
                  offsetof(BeautyFaceAnalysis, catchlightWord) == 156 &&
                  offsetof(BeautyFaceAnalysis, catchlightEyes) == 160 &&
                  offsetof(BeautyFaceAnalysis, catchlightEyes[1]) == 204 &&
                  offsetof(BeautyFaceAnalysis, catchlightFaceWidth) == 248 &&
                  offsetof(BeautyFaceAnalysis, catchlightPrepared) == 252 &&
                  offsetof(BeautyFaceAnalysis, catchlightPointsSearched) == 256 &&
                  offsetof(BeautyFaceAnalysis, catchlightPoints) == 260 &&
                  offsetof(BeautyFaceAnalysis, faceShape) == 276 &&
                  offsetof(BeautyFaceAnalysis, cheeksReady) == 340 &&
                  offsetof(BeautyFaceAnalysis, cheekFaceWidth) == 344 &&
                  offsetof(BeautyFaceAnalysis, cheekBoxes) == 348 &&
                  offsetof(BeautyFaceAnalysis, cheekBoxes[1]) == 364 &&
                  offsetof(BeautyFaceAnalysis, mascaraReady) == 380 &&
                  offsetof(BeautyFaceAnalysis, eyeshadowReady) == 388 &&
                  offsetof(BeautyFaceAnalysis, lipstickReady) == 396 &&
                  offsetof(BeautyFaceAnalysis, lipstickFaceWidth) == 400 &&
                  offsetof(BeautyFaceAnalysis, readyFeatures) == 404,
              "the analysis cache entry keeps its stored layout");

// A view of the bound image: the picture, then the place of its first pixel in the full image and the
// full image's size (0: the view's own).
struct BeautyImageView {
  BeautyImage image;
  std::int32_t originX;
  std::int32_t originY;
  std::int32_t fullWidth;
  std::int32_t fullHeight;
};

// Scratch of one eye job. The two boundary arrays (one column per eye-area row, -1 for none) stay
// allocated after a successful fit; the caller frees them after the wait.
struct BeautyEyeScan {
  BeautyRect area;
  std::int32_t bandRow;
  std::int32_t leftSclera;
  std::int32_t rightSclera;
  std::int32_t circleX;
  std::int32_t circleY;
  std::int32_t circleRadius;
  std::int32_t *leftBoundary;
  std::int32_t *rightBoundary;
  std::int32_t leftTop;
  std::int32_t leftBottom;
  std::int32_t rightTop;
  std::int32_t rightBottom;
  std::int32_t spare[14];
};

static_assert(sizeof(BeautyEyeScan) == 128 && offsetof(BeautyEyeScan, leftBoundary) == 40,
              "the eye scan record is 128 bytes");

// One eye's job on a worker thread. status starts at 96 (not run) and receives the job's code.
struct BeautyEyeJob {
  std::int32_t status;
  std::int32_t eyeIndex;
  FaceAllocator *allocator;
  const BeautyImageView *image;
  // 0 for an angle in -45..45, 90 for 46..134, -90 for -134..-46, else 180.
  std::int32_t rotationClass;
  std::int32_t angle;
  const BeautyRect *eyeBox;
  BeautyEyeAnalysis *eyeResult;
  BeautyEyeScan *scan;
};

// The rotation class of a face angle in whole degrees.
constexpr std::int32_t Beauty_RotationClass(std::int32_t angle) {
  return angle >= -45 && angle <= 45 ? 0 : angle >= 46 && angle <= 134 ? 90 : angle >= -134 && angle <= -46 ? -90 : 180;
}
