#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The eye templates built into the program. An entry points to a compressed block: a 32-bit kind (2),
// the 32-bit length n of the LZW data, and the n bytes. Decoded, a template is a 16-byte header (width,
// height, has-image flag, has-mask flag, 32-bit little-endian each) followed by the image plane and
// the mask plane that are present, w x h bytes each, rows without gaps.

struct BeautyTemplateEntry {
  // The compressed length (the decoder does not read it).
  std::uint32_t size;
  const std::uint8_t *block;
};

struct BeautyTemplateSet {
  std::uint32_t count;
  // In template index order.
  const BeautyTemplateEntry *const *entries;
};

// Lashes: 0-5 upper styles 1-6, 6-11 lower styles 1-6 (415 x 310, mask).
extern const BeautyTemplateSet Beauty_LashTemplates;
// Eyeliner styles 1-6 (415 x 310, mask).
extern const BeautyTemplateSet Beauty_EyelinerTemplates;
// Eyeshadow: index 3 (style - 1) + layer (150 x 102, mask).
extern const BeautyTemplateSet Beauty_EyeshadowTemplates;
// The under-eye patch (150 x 100, mask).
extern const BeautyTemplateSet Beauty_EyeCircleTemplates;
// Catchlight types 1-5 (81 x 50, 180 x 130, 206 x 100, 66 x 97, 137 x 129; image and mask).
extern const BeautyTemplateSet Beauty_CatchlightTemplates;

// The set of a BeautyTemplates_* number; null for another number.
const BeautyTemplateSet *Beauty_TemplateSet(std::int32_t set);

// A decoded template's header, read from its kit array; false when the array is shorter than the
// header and the planes it announces.
struct BeautyTemplateHeader {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t hasImage;
  std::uint32_t hasMask;
};
bool Beauty_ReadTemplateHeader(const std::uint8_t *decoded, BeautyTemplateHeader *header);

// Decodes one entry of a set; null when the index is outside the set or decoding fails (a kit array to
// give back with Beauty_FreeKitArray).
std::uint8_t *Beauty_DecodeTemplateEntry(FaceAllocator *allocator, const BeautyTemplateSet *set,
                                         std::uint32_t index);

// The mask plane of template index of a set (BeautyTemplates_*) as a new 8-bit grey image. -4 for an
// unknown set or an index past its end; -3 when decoding fails; 97 when the template has no mask
// plane or when the output is missing or already holds pixels (it is left as it was); otherwise the
// grey image allocation's status.
FaceEngineStatus Beauty_DecodeTemplate(BeautyLibrary *library, std::int32_t set, std::int32_t index,
                                       BeautyImage *gray);

// Reverses every row of an 8-bit grey image in place; -6 for another format.
FaceEngineStatus Beauty_MirrorMaskHorizontally(BeautyImage *image);
