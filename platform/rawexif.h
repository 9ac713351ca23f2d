#pragma once

class VTLRawEngine;

// Where the EXIF items of a RAW engine are taken for an output whose source the decoders cannot read.
// The RAW binding is not built yet: this reports that nothing was taken.
bool rawEngineHasExif(const VTLRawEngine *engine);
