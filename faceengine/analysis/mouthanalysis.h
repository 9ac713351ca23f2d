#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/module/beautymodule.h"

// The mouth lines of one face: on a Cr grid turned with the eye line, the reddest rows of both lips,
// the least red row between them and the two mouth corners. 0 with the mouth record written (old
// arrays freed); 97 when there is nothing to find (no eye boxes, an inactive record, a grid too small,
// no accepted valley, corners that do not part); -4 for a face or eye box outside the image or when
// the candidate list cannot be allocated; -3 without memory; the sampling's code otherwise. Rows are
// summed over the whole grid; when that finds no mouth and the outer lip landmarks (32-43) hold an open
// mouth, the lines are put on the teeth between the lips (on a grid centred on the mouth corners when
// the lips leave the first one), and lips without teeth between them give no mouth.
FaceEngineStatus Beauty_AnalyseMouth(BeautyLibrary *library, const BeautyImage *image,
                                     const BeautyFaceWork *work, BeautyMouthAnalysis *mouth);

// The grid spacing for an image: the power of two nearest max(width, height, 1024) / 1024 rounded
// (the smaller one on a tie).
std::int32_t Beauty_MouthGridStep(std::int32_t width, std::int32_t height);

// Where the mouth grid of a face lies in its image: the grid centre and size in grid units, the turn of
// the eye line (0 within 7 degrees of level) and the grid step in image pixels; the mouth centre and size
// in image pixels.
struct BeautyMouthGrid {
  std::int32_t centre[2];
  std::int32_t size[2];
  std::int32_t angle;
  std::int32_t step;
  BeautyPoint mouthCentre;
  BeautyPoint mouthSize;
};

// The mouth grid of a face with both eye boxes in an image of the given size; false without eye boxes. The
// mouth lies below the eye midpoint on the side the eye line turns to, also when the grid is sampled level
// for an eye line within 7 degrees.
bool Beauty_MouthGridOfFace(const BeautyFace &face, std::int32_t imageWidth, std::int32_t imageHeight,
                            BeautyMouthGrid *grid);

// The grid that a face's mouth record was measured on: the eye boxes' grid, or the one centred on the mouth
// corners when the record's grid width is at least two columns off the eye boxes' grid and within two of
// the corners' grid. A record measured on a copy of the photo at another size (its face width in grid
// columns differs) is compared at this size, and a grid on the corners takes its width at this size.
bool Beauty_MouthGridOfRecord(const BeautyFace &face, const BeautyMouthAnalysis &mouth,
                              std::int32_t imageWidth, std::int32_t imageHeight, BeautyMouthGrid *grid);

// The grid of a face on its mouth corners (32, 38) alone, for a face whose eye boxes are gone: turned with
// the corners' line (level within 7 degrees), centred between them, one and a half times their distance
// and 4 columns wide and as tall. False without the corners or when they lie under 4 columns apart.
bool Beauty_MouthGridOfCorners(const BeautyFace &face, std::int32_t imageWidth, std::int32_t imageHeight,
                               BeautyMouthGrid *grid);

// The mouth lines of an open mouth on the teeth between the lips, on the grid of the mouth corners
// (Beauty_MouthGridOfCorners), without the eye boxes: 0 with the record written (old arrays freed); 97
// for closed lips, lips that show no teeth or no usable corners (and when the lip opening's measure lacks
// memory, which it answers as closed); -4 for a null argument; -3 without memory for the lines.
FaceEngineStatus Beauty_AnalyseMouthOnCorners(BeautyLibrary *library, const BeautyImage *image,
                                              const BeautyFace &face, BeautyMouthAnalysis *mouth);

// The image pixel that the grid samples at column j, row i.
BeautyPoint Beauty_MouthGridPoint(const BeautyMouthGrid &grid, std::int32_t column, std::int32_t row);
