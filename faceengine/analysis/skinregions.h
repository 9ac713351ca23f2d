#pragma once

#include <cstdint>

#include "faceengine/analysis/analysisstages.h"

// The skin map of the face-shape analysis: the skin-coloured pixels of a copy of the image reduced to a
// longest side of 320, opened with a 3 x 3 square, split into connected regions, of which only the
// regions large enough and holding some face's eye midpoint stay, painted 1 on 0.

// The size of the reduced copy for an image of the format (each side of a halved chroma family even).
void Beauty_SkinMapSize(const BeautyImage *image, std::uint32_t *width, std::uint32_t *height);

// Allocates the skin map (the caller frees it, also on failure) and fills it. 0 when regions were kept;
// 97 when nothing was kept (the map stays all zero); -6 for a format without a skin rule; -3 without
// memory; or the code of the resize or the region labelling.
FaceEngineStatus Beauty_BuildSkinMap(BeautyLibrary *library, const BeautyImage *image,
                                     const BeautyFace *faces, std::int32_t count, BeautyImage *skinMap);

// The skin test on one pixel's luma and chroma.
bool Beauty_IsSkinColour(std::int32_t y, std::int32_t u, std::int32_t v);
