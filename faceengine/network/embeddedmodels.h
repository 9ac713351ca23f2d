#pragma once

#include <cstddef>

// The weight files under faceengine/network/models/, built into the program (the build generates
// their definitions).
extern const unsigned char LandmarkModelBytes[];
extern const std::size_t LandmarkModelByteCount;
extern const unsigned char AgeGenderModelBytes[];
extern const std::size_t AgeGenderModelByteCount;
extern const unsigned char TinyFaceModelBytes[];
extern const std::size_t TinyFaceModelByteCount;
