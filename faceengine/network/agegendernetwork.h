#pragma once

#include <cstddef>
#include <cstdint>

// The age and gender network: a square RGB face crop in, an age in years and two gender
// probabilities out.
constexpr std::int32_t AgeGenderNetworkInputSide = 112;

struct AgeGenderNetworkOutput {
  float age;
  // Softmax of the two gender outputs: male first, as the network was trained.
  float male;
  float female;
};

// Bytes of scratch memory one run needs (the caller allocates it through its FaceAllocator).
std::size_t AgeGenderNetwork_ScratchBytes();

// input: 112 x 112 x 3 floats, rows top to bottom, interleaved R, G, B, values 0..255 (a gray crop repeats
// its value in all three). scratch: AgeGenderNetwork_ScratchBytes() bytes, aligned or not. Returns false
// only when the built-in model could not be read.
bool AgeGenderNetwork_Run(const float *input, AgeGenderNetworkOutput *out, void *scratch);
