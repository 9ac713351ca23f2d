#pragma once

#include <memory>

#include "engines/correction/engineprofile.h"
#include "engines/common/pixelaccess.h"
#include "engines/common/smallcopy.h"

namespace vtlengine {

class FaceFinder;

constexpr int kAnalysisLongSide = 1024;

// Measures an image into a profile: a copy of at most 1024 pixels on the long side, its tone and
// colour statistics, and (when a finder is given) its faces. Never returns null.
std::unique_ptr<EngineProfile> analyseImage(const ImageView &image, FaceFinder *faces, bool singleThreaded);

// The tone and colour statistics of a small copy; the faces' key and coverage are measured with the faces.
void measureStatistics(const RgbPlane &small, EngineProfile *profile, bool singleThreaded);

// The part of the statistics a per-channel gain moves pixel by pixel: the histograms, the key, the
// clipping, the bright tones' texture and saturation, the grey world, the white patch and the chroma counts.
// With `exposureOnly`, only the histograms, the key, the clipping and the skin share: the rest is left as it
// was in `stats`.
void measureTones(const RgbPlane &small, ProfileStats *stats, bool singleThreaded, bool exposureOnly = false);

// Of the tone statistics, only the bright tones' texture and the saturation of the mid and bright tones,
// as measureTones gives them. With `leaveOut` (a plane of the same size), the pixels any of whose
// channels is clipped there are left out too; their neighbours' texture still reads them.
void measureBrightTexture(const RgbPlane &small, ProfileStats *stats, bool singleThreaded,
                          const RgbPlane *leaveOut = nullptr);
// The faces' own statistics (key, skin, tops, colour) of the profile's faces on a small copy.
void measureFaces(const RgbPlane &small, EngineProfile *profile, bool singleThreaded);

// How much of one face's central box on a small copy is skin (0..1), as measureFaces reads it for that
// face alone.
float faceSkinLikeness(const RgbPlane &small, const VTL_FAE_FACE &face, bool singleThreaded);

} // namespace vtlengine
