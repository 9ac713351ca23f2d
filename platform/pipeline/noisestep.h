#pragma once

#include "platform/base/imagedescriptor.h"
#include "platform/engine/correctionentrypoints.h"

struct EngineParamRecord;
class EngineSession;

// The noise-removal step of one layer: the noise library's parameters for the layer's preset (with
// the image's ISO speed and camera), the session's profile for the preset's detection mode scaled
// to the picture, the layer's strength and detail offsets, and the filter run over the picture in
// bands. False when noise removal is off, the analysis found no noise for that mode, or the
// library is missing; the picture is then unchanged.
bool filterNoise(const EngineParamRecord &record, const EngineSession &session,
                 const CorrectionEntryPoints &entries, const ImageDescriptor &picture, bool blueFirst);
