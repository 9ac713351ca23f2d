/*
 * Collects the converted EXIF records of an open engine in index order, dropping those that could
 * not be converted and are marked skip.
 */
#include "platform/raw/rawexif.h"

#include "platform/raw/vtlrawengine.h"

std::vector<exifTagRecord> rawEngineExifTags(const VTLRawEngine *engine) {
  std::vector<exifTagRecord> tags;
  if (engine == nullptr || !engine->isOpen())
    return tags;
  const int count = engine->exifCount();
  for (int index = 0; index < count; ++index) {
    exifTagRecord tag;
    if (engine->exifTag(tag, index) && !tag.skip)
      tags.push_back(tag);
  }
  return tags;
}
