#pragma once

#include <vector>

#include "platform/io/exiftagrecord.h"

class VTLRawEngine;

// The EXIF tags of the items of the RAW engine that developed a source, which stand in for the metadata
// the decoders cannot read; none without an open engine or without items.
std::vector<exifTagRecord> rawEngineExifTags(const VTLRawEngine *engine);
