#include "faceengine/analysis/agegendercategory.h"

#include <cstdlib>

namespace {

enum class Gender { Unsure, Female, Male, Any };

// Below this gap between the two gender probabilities (in percent) the network is taken as unsure.
constexpr std::int32_t SureGapPercent = 50;
constexpr std::int32_t NoAgeLimit = 1000 * 256;

struct CategoryRow {
  Gender gender;
  std::int32_t ageFromQ8;
  std::int32_t ageBelowQ8;
  std::int32_t category;
};

// The first row that fits gives the category. The categories differ only in the retouching levels
// the library recommends for them, so each row gives the faces it covers the levels that suit them:
// - unsure of the gender, or a child: 0, the levels every face starts from (mild smoothing, blemish
//   removal and eye enhancement; no slimming, skin toning, teeth whitening or eye enlargement), which
//   presume nothing of the face. A child is under 10 by the network, which on our gray patches reads
//   adults some years younger than the package does on its colour crops;
// - a woman up to 40: 1, the strongest eye enhancement, skin toning, face slimming, the eye enlargement
//   of the first eye table and smoothing at half the skin's texture level;
// - a woman from 40: 2, smoothing of the strongest type at the skin's full texture level, the
//   strongest blemish removal, skin toning, lighter slimming and the larger second eye table;
// - a man: 4, teeth whitening and smoothing at half the texture level, and no skin toning, slimming or
//   eye enlargement.
// clang-format off
const CategoryRow CategoryTable[] = {
    {Gender::Unsure, 0,        NoAgeLimit, 0},
    {Gender::Any,    0,        10 * 256,   0},
    {Gender::Female, 10 * 256, 40 * 256,   1},
    {Gender::Female, 40 * 256, NoAgeLimit, 2},
    {Gender::Male,   10 * 256, NoAgeLimit, 4},
};
// clang-format on

} // namespace

AgeGenderCategory AgeGender_CategoryOf(const AgeGenderEstimate &estimate) {
  const std::int64_t gap = std::llabs(static_cast<std::int64_t>(estimate.maleQ16) - estimate.femaleQ16);
  const std::int64_t percent = (gap * 100 + 32768) >> 16;
  const std::int32_t confidence = static_cast<std::int32_t>(percent > 100 ? 100 : percent);
  Gender gender = Gender::Unsure;
  if (confidence >= SureGapPercent)
    gender = estimate.femaleQ16 > estimate.maleQ16 ? Gender::Female : Gender::Male;
  for (const CategoryRow &row : CategoryTable) {
    const bool genderFits = row.gender == Gender::Any || row.gender == gender;
    if (genderFits && estimate.ageQ8 >= row.ageFromQ8 && estimate.ageQ8 < row.ageBelowQ8)
      return {row.category, confidence};
  }
  return {0, confidence};
}
