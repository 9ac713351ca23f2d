#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Building and freeing the prepared templates of the lash and eyeliner meshes.

// The mesh of a lash or eyeliner record whose mask is in place: a zeroed 250-point array with the
// eye's reference points, its two lid curves, the template grid, the contour list and the triangles
// (first or second eye). -3 when an allocation fails: that part and the ones after it stay absent.
FaceEngineStatus Beauty_BuildLashMesh(FaceAllocator *allocator, BeautyEyeTemplate *record, bool secondEye);

// Clears the record and builds it from template index of a set (BeautyTemplates_*), mirrored for the
// second eye. 0 when the record is whole; otherwise the first failing step's status (-3 for a failed
// decode or allocation, 97 for a template without a mask), the record then lacking the rest.
FaceEngineStatus Beauty_PrepareEyeTemplate(BeautyLibrary *library, BeautyEyeTemplate *record, std::int32_t set,
                                           std::int32_t index, bool secondEye);

// The lash set's template index (clamped to 11) for the first eye, and mirrored for the second eye.
FaceEngineStatus Beauty_PrepareLashTemplateFirstEye(BeautyLibrary *library, BeautyEyeTemplate *record,
                                                    std::int32_t index);
FaceEngineStatus Beauty_PrepareLashTemplateSecondEye(BeautyLibrary *library, BeautyEyeTemplate *record,
                                                     std::int32_t index);

// Frees every part of a record (safe on a partly built or zeroed one) and clears it; 0.
FaceEngineStatus Beauty_FreeEyeWorkImages(FaceAllocator *allocator, BeautyEyeTemplate *record);
