#pragma once

#include <string>
#include <vector>

// The fixed look ids that parameters and the pipeline name built-in looks by, and the files of the
// plug-in folder's "lut" tree that stand for them.
namespace BuiltinLookIds {
// Finishing pairs: the first for a value of 0 or below, the second for a positive value.
constexpr const char *TemperatureCool = "8e3a0b3100c52d0fd831ecc197cc1d31";
constexpr const char *TemperatureWarm = "a41b6ff52b78417c80598886fb483013";
constexpr const char *TintGreen = "dfc07639510386f5efe7d0820184f2ab";
constexpr const char *TintMagenta = "aad5d9869cf2ad59c079e375cc4f8231";
constexpr const char *SaturationLess = "ce27d4546def1065c939f91a3f50f939";
constexpr const char *SaturationMore = "c9349a16c36319d67d3e379f87b1bd75";
constexpr const char *VibrancyLess = "ef0f6b5a6499e293fd67902dff4ccbd0";
constexpr const char *VibrancyMore = "184b5ad4e50a0ef7fcbe7b0de53a1905";
constexpr const char *OutputVibrancy = "a6a3452137ae3e0e5bb2bbf6baacce92";
constexpr const char *NeutralDensity = "9797fcf45953921075dfb2d373c1e8fd";
// Sky and foliage looks named by presets and by the parameter defaults.
constexpr const char *SkyDeepBlue = "9b898c586addc5d7f27a03b2790523f4";
constexpr const char *SkyClear = "1e4b9d7a94e52ea08ee4114e99cd5b2f";
constexpr const char *FoliageGreenFresh = "7215dd55be396c262099798f7d37f084";
constexpr const char *FoliageGreenLush = "acbcb87325e4eeab427daab1ddb6bda3";
constexpr const char *FoliageGreenSpring = "a150dd7b4dd12da3fa540df95dde938f";
constexpr const char *FoliageBrownAutumn = "a5dc5b180d3e730407cdf780dd7e3a8c";
constexpr const char *FoliageBrownGolden = "c38430dc8256b608db843e07b649dd98";
} // namespace BuiltinLookIds

// The look each built-in file holds.
enum class BuiltinLookKind {
  TemperatureCool,
  TemperatureWarm,
  TintGreen,
  TintMagenta,
  SaturationLess,
  SaturationMore,
  VibrancyLess,
  VibrancyMore,
  OutputVibrancy,
  NeutralDensity,
  SkyDeepBlue,
  SkyClear,
  FoliageGreenFresh,
  FoliageGreenLush,
  FoliageGreenSpring,
  FoliageBrownAutumn,
  FoliageBrownGolden,
};

struct BuiltinLookFile {
  const char *fixedId;
  // Relative to the "lut" folder, "/" separated.
  const char *relativePath;
  const char *title;
  BuiltinLookKind kind;
};

// Every built-in look file, one per fixed id.
const std::vector<BuiltinLookFile> &builtinLookFiles();

// The id under which the look registry keeps the file that a fixed id stands for (the digest of that
// file's relative path); any other id is returned as it is.
std::string canonicalBuiltinLookId(const std::string &id);
