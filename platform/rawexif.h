#pragma once

class SourceMetadata;
class VTLRawEngine;

// Fills the metadata of a source that the decoders cannot read from the EXIF items of the RAW engine
// that developed it. The RAW binding is not built yet: nothing is taken and the result is false.
bool takeRawEngineExif(const VTLRawEngine *engine, SourceMetadata &metadata);
