#pragma once

class SourceMetadata;
class VTLRawEngine;

// Fills the metadata of a source that the decoders cannot read from the EXIF items of the RAW engine
// that developed it. False, leaving the metadata as it was, without an open engine or without items.
bool takeRawEngineExif(const VTLRawEngine *engine, SourceMetadata &metadata);
