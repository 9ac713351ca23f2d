#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/module/beautymodule.h"

// The mouth lines of one face: on a Cr grid turned with the eye line, the reddest rows of both lips,
// the least red row between them and the two mouth corners. 0 with the mouth record written (old
// arrays freed); 97 when there is nothing to find (no eye boxes, an inactive record, a grid too small,
// no accepted valley, corners that do not part); -4 for a face or eye box outside the image or when
// the candidate list cannot be allocated; -3 without memory; the sampling's code otherwise.
FaceEngineStatus Beauty_AnalyseMouth(BeautyLibrary *library, const BeautyImage *image, const BeautyFaceWork *work,
                                     BeautyMouthAnalysis *mouth);

// The grid spacing for an image: the power of two nearest max(width, height, 1024) / 1024 rounded
// (the smaller one on a tie).
std::int32_t Beauty_MouthGridStep(std::int32_t width, std::int32_t height);
