#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/beautyrect.h"

// What the whole-image skin passes read of a face: its id, its rectangle and its two eye boxes (a box
// of width or height 0 is absent).
struct SkinPassFace {
  std::int32_t id;
  BeautyRect rect;
  BeautyRect eyeBox1;
  BeautyRect eyeBox2;
};

// Checks the faces against an image of width x height. Rectangles that pass the image's edge are
// clamped to it in place (a face partly outside the photo is still a face); -4 for a null list with
// a count, a negative count, a negative rectangle size, a repeated non-zero id or an eye box that
// lies outside the image or misses its face. *noFaceIds says whether every id is 0.
FaceEngineStatus Beauty_CheckSkinPassFaces(SkinPassFace *faces, std::int32_t count, std::uint32_t width,
                                           std::uint32_t height, std::int32_t *noFaceIds);

// Index of the face with the largest area, the first among equals; -1 when no face has an area.
std::int32_t Beauty_LargestFace(const SkinPassFace *faces, std::int32_t count);

// The central part of a face that the analysis reads: with m the face's longer side, the rectangle
// shrunk by m / divisor (half its width on each side), then aligned to the format's chroma grid.
// divisor 2 gives the central half (level analysis), 4 the central three quarters (whole-image pass).
BeautyRect Beauty_SkinPassFaceBox(const BeautyRect &face, std::int32_t divisor, BeautyPixelFormat format);

// Size of the face crop of a box: 100 pixels on the longer side, the other side made even where the
// format's chroma needs it.
void Beauty_FaceCropSize(const BeautyRect &box, BeautyPixelFormat format, std::uint32_t *width,
                         std::uint32_t *height);

// Converts a YCbCr or grey image into an allocated 0x50000001 or 0x50000004 image of the same size
// (BT.601, full range). -4 for missing planes, unequal sizes or formats outside those two ranges; a
// YCbCr format without a layout rule here writes nothing and answers 0.
FaceEngineStatus Beauty_ConvertToRgb(const BeautyImage *source, BeautyImage *target);

// The record of one analysis copy job; result first, as the worker's jobs have it.
struct AnalysisCopyJob {
  std::int32_t result;
  FaceAllocator *allocator;
  const BeautyImage *source;
  BeautyRect box;
  BeautyImage *target;
};

// The RGB crop of job->box; the target stays cleared when a step fails.
void Beauty_FaceCropJob(void *job);

// The RGB copy of the whole source, its longer side at most 640; the target stays cleared when a step
// fails.
void Beauty_WholeImageCopyJob(void *job);

// Builds both copies at once on two single workers. A worker that cannot be created gives its status
// and leaves both copies cleared; copy failures are not reported (they leave a copy cleared).
FaceEngineStatus Beauty_BuildAnalysisCopies(FaceAllocator *allocator, const BeautyImage *image,
                                            const BeautyRect &box, BeautyImage *faceCrop,
                                            BeautyImage *wholeCopy);
