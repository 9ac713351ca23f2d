#pragma once

#include <cstdint>

#include "faceengine/analysis/analysisstages.h"

// The face-shape block of one face: where the skin ends either side of the eye midpoint along the eye
// line, in a cut-out of the skin map turned level with the eyes, and a head box turned with the eye line
// around the face rectangle.

// The face's cache entry: the one with its id, else the first free entry, which is then given the id;
// null when there is neither.
BeautyFaceAnalysis *Beauty_FaceShapeEntry(BeautyFaceAnalysis *cache, std::int32_t count, std::int32_t faceId);

// Measures the face into entry->faceShape. 0 when the block was written; -4 for a face or eye box
// outside the image or a face rectangle of no width or height; the cut-out's code or -3 for the column
// sums; 97 when the face was passed over (block still valid for the same rectangle, an empty eye box, no
// skin map, a face that does not fit the skin map). The block stays not valid on every failure.
FaceEngineStatus Beauty_MeasureFaceShape(BeautyLibrary *library, const BeautyImage *image,
                                         const BeautyFace *face, const BeautyImage *skinMap,
                                         BeautyFaceAnalysis *entry);
