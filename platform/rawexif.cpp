/*
 * Gathers the usable records first and hands them over in one call, so a file with nothing but
 * skipped items leaves the metadata untouched.
 */
#include "rawexif.h"

#include <vector>

#include "exiftagrecord.h"
#include "sourcemetadata.h"
#include "vtlrawengine.h"

bool takeRawEngineExif(const VTLRawEngine *engine, SourceMetadata &metadata) {
  if (engine == nullptr || !engine->isOpen())
    return false;
  std::vector<exifTagRecord> tags;
  const int count = engine->exifCount();
  for (int index = 0; index < count; ++index) {
    exifTagRecord tag;
    if (engine->exifTag(tag, index) && !tag.skip)
      tags.push_back(tag);
  }
  if (tags.empty())
    return false;
  metadata.adoptExifTags(tags);
  return true;
}
