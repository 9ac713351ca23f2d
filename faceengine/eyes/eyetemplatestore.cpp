/*
 * Finds a built-in eye template, decompresses it and extracts its mask as a grey image.
 * Beauty_DecodeTemplate runs the whole path: Beauty_TemplateSet picks the table,
 * Beauty_DecodeTemplateEntry unpacks the block into a temporary kit array, and
 * Beauty_ReadTemplateHeader checks its size before a plane is copied out.
 * Beauty_MirrorMaskHorizontally is a separate step for callers that need the other eye.
 */
#include "faceengine/eyes/eyetemplatestore.h"

#include <algorithm>
#include <cstring>

#include "faceengine/eyes/lzwdecoder.h"

const BeautyTemplateSet *Beauty_TemplateSet(std::int32_t set) {
  switch (set) {
  case BeautyTemplates_Eyeliner:
    return &Beauty_EyelinerTemplates;
  case BeautyTemplates_EyeCircles:
    return &Beauty_EyeCircleTemplates;
  case BeautyTemplates_Lashes:
    return &Beauty_LashTemplates;
  case BeautyTemplates_Eyeshadow:
    return &Beauty_EyeshadowTemplates;
  case BeautyTemplates_Catchlight:
    return &Beauty_CatchlightTemplates;
  default:
    return nullptr;
  }
}

bool Beauty_ReadTemplateHeader(const std::uint8_t *decoded, BeautyTemplateHeader *header) {
  const std::uint32_t length = Beauty_KitArrayLength(decoded);
  if (!decoded || length < 16)
    return false;
  std::memcpy(header, decoded, 16);
  // Widened first, as 65536 x 65536 would wrap to 0 in 32 bits. A 415 x 310 template with only a
  // mask needs 16 + 128650 = 128666 bytes.
  const std::uint64_t plane = static_cast<std::uint64_t>(header->width) * header->height;
  const std::uint64_t planes = (header->hasImage ? 1 : 0) + (header->hasMask ? 1 : 0);
  return 16 + plane * planes <= length;
}

std::uint8_t *Beauty_DecodeTemplateEntry(FaceAllocator *allocator, const BeautyTemplateSet *set,
                                         std::uint32_t index) {
  if (!set || index >= set->count || !set->entries[index] || !set->entries[index]->block)
    return nullptr;
  // The LZW data follows the kind and length words; the length stands just before it.
  return Beauty_LzwDecode(allocator, set->entries[index]->block + 8);
}

FaceEngineStatus Beauty_DecodeTemplate(BeautyLibrary *library, std::int32_t set, std::int32_t index,
                                       BeautyImage *gray) {
  const BeautyTemplateSet *templates = Beauty_TemplateSet(set);
  if (!library || !templates || index < 0 || static_cast<std::uint32_t>(index) >= templates->count)
    return FaceStatus_BadArgument;
  FaceAllocator *allocator = library->allocator;
  std::uint8_t *decoded = Beauty_DecodeTemplateEntry(allocator, templates, static_cast<std::uint32_t>(index));
  // Null stands for a missing block, malformed data and a failed allocation alike, so all of them
  // give this status.
  if (!decoded)
    return FaceStatus_OutOfMemory;
  BeautyTemplateHeader header{};
  FaceEngineStatus status = FaceStatus_OutOfMemory;
  if (Beauty_ReadTemplateHeader(decoded, &header)) {
    // An output that already holds an image is refused, because allocating over it would lose its
    // pixels.
    if (!header.hasMask || !gray || gray->planes[0].data || gray->width) {
      status = FaceStatus_NothingFound;
    } else {
      status = Beauty_ImageAllocGray(allocator, gray, header.width, header.height);
      if (status == FaceStatus_Ok) {
        // The mask follows the image plane if there is one: at 81 x 50 with both, it starts at 16
        // + 4050 = 4066. The single copy relies on the new image having rows of exactly width
        // bytes.
        const std::size_t plane = static_cast<std::size_t>(header.width) * header.height;
        std::memcpy(gray->planes[0].data, decoded + 16 + (header.hasImage ? plane : 0), plane);
      }
    }
  }
  Beauty_FreeKitArray(allocator, decoded);
  return status;
}

FaceEngineStatus Beauty_MirrorMaskHorizontally(BeautyImage *image) {
  if (!image || image->format != BeautyFormat_Gray)
    return FaceStatus_Unsupported;
  if (!image->planes[0].data)
    return FaceStatus_Ok;
  for (std::uint32_t y = 0; y < image->height; ++y) {
    std::uint8_t *row = image->planes[0].data + static_cast<std::size_t>(y) * image->planes[0].stride;
    // Reverses width bytes only, so padding up to the stride stays at the row's end.
    std::reverse(row, row + image->width);
  }
  return FaceStatus_Ok;
}
