#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceAllocator;

// A face of the small-face pass, in the pixels of the picture it searched.
struct SmallFace {
  // Without eyes: the analysis places them from the face's landmarks.
  DetectorRegion box;
  std::int32_t score;
  // Degrees, clockwise on the picture: 0, 15, -15, 30 or -30.
  std::int32_t roll;
};

// Writes the luma of the picture's pixels x..x + width - 1 of rows y..y + height - 1 into rows of width
// bytes at out.
using SmallFaceLumaReader = void (*)(void *context, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, std::uint8_t *out);

// Writes chroma row y (of the picture's (height + 1) / 2) into cb and cr, (width + 1) / 2 samples each.
using SmallFaceChromaReader = void (*)(void *context, std::int32_t y, std::uint8_t *cb, std::uint8_t *cr);

// The picture the pass searches: an 8-bit luma plane and, when the picture has colour, its Cb and Cr
// planes at half its width and height (null otherwise). A picture without a luma plane gives its luma
// through readLuma instead, only around the places the pass confirms, and one without chroma planes may
// give its chroma through readChroma, a row at a time as the pass reaches it, so that its caller need
// hold neither plane whole. Both readers are passed context.
struct SmallFacePicture {
  const std::uint8_t *luma;
  std::int32_t width, height, stride;
  const std::uint8_t *cb, *cr;
  std::int32_t chromaStride;
  SmallFaceLumaReader readLuma;
  SmallFaceChromaReader readChroma;
  void *context;
};

enum : std::int32_t {
  // Marks confirmed at most, those standing out most from their surroundings first: a photo of skin-
  // coloured things marks many places.
  SmallFaceMaxMarks = 8,
  // Skin blobs kept at most; windows of a place past these join no blob.
  SmallFaceMaxBlobs = 512,
  // The widest window whose sum of squares FaceDetector_WindowSquares recovers from 32 bits.
  SmallFaceNarrowSquaresWindow = 512
};

// The sum of squares of a window of `area` 8-bit pixels summing to `sum`, from that sum of squares
// modulo 2^32 (`low`): whole for windows of up to SmallFaceNarrowSquaresWindow pixels a side.
std::int64_t FaceDetector_WindowSquares(std::uint32_t low, std::int64_t sum, std::int64_t area);

// Skin windows of one place: the box (picture pixels) of the one standing out most from its ring, and
// by how much, in thousandths of the window's share of skin.
struct SmallFaceBlob {
  DetectorRegion box;
  std::int32_t contrast;
};

// Frontal faces of `smallest` to `largest` pixels, upright or tilted by up to about 40 degrees, smaller
// than a working copy's smallest window shows, in a picture with colour: skin blobs of face size mark
// where they may be, and the frontal model confirms each mark on the picture's own pixels around it,
// where the face is 22 pixels or more, upright or turned. A grey
// picture has no skin to mark and gives none. Marks on a face of `known` (picture pixels) are passed
// over. The number of faces written (at most capacity), or -3 when memory runs out, -4 for a bad
// argument.
std::int32_t FaceDetector_FindSmallFaces(FaceAllocator *allocator, const SmallFacePicture *picture,
                                         std::int32_t smallest, std::int32_t largest,
                                         const DetectorRegion *known, std::int32_t knownCount, SmallFace *out,
                                         std::int32_t capacity);

// The skin blobs of face size the pass marks from, at most SmallFaceMaxBlobs into `blobs`, in the order
// they were started: their count, or -3 when memory runs out, -4 for a picture without chroma planes.
std::int32_t FaceDetector_FindSkinBlobs(FaceAllocator *allocator, const SmallFacePicture *picture,
                                        std::int32_t smallest, std::int32_t largest, SmallFaceBlob *blobs);
