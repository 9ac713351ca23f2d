/*
 * Ties each fixed look id to its cube file, title and kind in one table, and translates fixed ids
 * into the path digests that LookRegistry files looks under. LookRegistry::lookById makes that
 * translation before it searches its cache or the built-in registry.
 */
#include "platform/looks/builtinlooks.h"

#include "platform/looks/lookid.h"

const std::vector<BuiltinLookFile> &builtinLookFiles() {
  using K = BuiltinLookKind;
  namespace Id = BuiltinLookIds;
  // Built once, on the first call, and shared by reference afterwards. The path is hashed byte for
  // byte, so changing its case or a space gives the look another registry id.
  static const std::vector<BuiltinLookFile> files = {
      {Id::TemperatureCool, "finishing/temperature-cool.cube", "Temperature cool", K::TemperatureCool},
      {Id::TemperatureWarm, "finishing/temperature-warm.cube", "Temperature warm", K::TemperatureWarm},
      {Id::TintGreen, "finishing/tint-green.cube", "Tint green", K::TintGreen},
      {Id::TintMagenta, "finishing/tint-magenta.cube", "Tint magenta", K::TintMagenta},
      {Id::SaturationLess, "finishing/saturation-less.cube", "Saturation less", K::SaturationLess},
      {Id::SaturationMore, "finishing/saturation-more.cube", "Saturation more", K::SaturationMore},
      {Id::VibrancyLess, "finishing/vibrancy-less.cube", "Vibrancy less", K::VibrancyLess},
      {Id::VibrancyMore, "finishing/vibrancy-more.cube", "Vibrancy more", K::VibrancyMore},
      {Id::OutputVibrancy, "colour/colour-vibrancy.cube", "Colour vibrancy", K::OutputVibrancy},
      {Id::NeutralDensity, "preprocess/neutral-density.cube", "Neutral density", K::NeutralDensity},
      {Id::SkyDeepBlue, "sky/Deep Blue Sky.cube", "Deep Blue Sky", K::SkyDeepBlue},
      {Id::SkyClear, "sky/Clear Sky.cube", "Clear Sky", K::SkyClear},
      {Id::FoliageGreenFresh, "foliage/green/Fresh Green.cube", "Fresh Green", K::FoliageGreenFresh},
      {Id::FoliageGreenLush, "foliage/green/Lush Green.cube", "Lush Green", K::FoliageGreenLush},
      {Id::FoliageGreenSpring, "foliage/green/Spring Green.cube", "Spring Green", K::FoliageGreenSpring},
      {Id::FoliageBrownAutumn, "foliage/brown/Autumn Brown.cube", "Autumn Brown", K::FoliageBrownAutumn},
      {Id::FoliageBrownGolden, "foliage/brown/Golden Brown.cube", "Golden Brown", K::FoliageBrownGolden},
  };
  return files;
}

std::string canonicalBuiltinLookId(const std::string &id) {
  for (const BuiltinLookFile &file : builtinLookFiles()) {
    if (id == file.fixedId) {
      // The id of FoliageGreenFresh, for example, becomes the digest of "foliage/green/Fresh
      // Green.cube". An id that is already such a digest matches no row and passes through.
      return lookIdOf(file.relativePath);
    }
  }
  return id;
}
