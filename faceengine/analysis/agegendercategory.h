#pragma once

#include <cstdint>

// What the age and gender network says of a face, in the fixed point the classifier keeps in its score
// histories: the two gender probabilities in Q16 and the age in 1/256 years.
struct AgeGenderEstimate {
  std::int32_t femaleQ16;
  std::int32_t ageQ8;
  std::int32_t maleQ16;
};

struct AgeGenderCategory {
  // 0, 1, 2 or 4: the class by which the library chooses a face's recommended retouching levels.
  std::int32_t category;
  // 0..100: how far apart the two gender probabilities are.
  std::int32_t confidence;
};

// The category of an estimate by the mapping table (agegendercategory.cpp says why each row is so).
AgeGenderCategory AgeGender_CategoryOf(const AgeGenderEstimate &estimate);
