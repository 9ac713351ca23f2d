// Decodes every template of the store and writes its planes as PGM pictures into the given folder.

#include <cstdio>
#include <string>

#include "faceengine/eyes/eyetemplatestore.h"
#include "faceengine/eyes/lzwdecoder.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  // Indexed by s, so the order has to follow the set numbers that Beauty_TemplateSet takes.
  const char *names[] = {"eyeliner", "circles", "lashes", "eyeshadow", "catchlight"};
  for (std::int32_t s = 0; s < 5; ++s) {
    const BeautyTemplateSet *set = Beauty_TemplateSet(s);
    for (std::uint32_t i = 0; i < set->count; ++i) {
      std::uint8_t *decoded = Beauty_DecodeTemplateEntry(FaceAllocator_Builtin(), set, i);
      BeautyTemplateHeader h{};
      // The null test comes first, so a failed decode never reaches the header reader; one bad
      // entry ends the run with status 1.
      if (!decoded || !Beauty_ReadTemplateHeader(decoded, &h)) {
        std::fprintf(stderr, "%s %u does not decode\n", names[s], i);
        return 1;
      }
      const std::size_t plane = static_cast<std::size_t>(h.width) * h.height;
      for (int p = 0; p < 2; ++p) {
        if (!(p == 0 ? h.hasImage : h.hasMask))
          continue;
        // Only the image gets a suffix, so catchlight0-image.pgm and catchlight0.pgm don't
        // overwrite each other.
        const std::string path = std::string(argv[1]) + "/" + names[s] + std::to_string(i) + (p ? "" : "-image") + ".pgm";
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f)
          return 1;
        std::fprintf(f, "P5\n%u %u\n255\n", h.width, h.height);
        // Planes follow the 16-byte header, image first: with both present at 81 x 50, the mask
        // starts at 16 + 4050 = 4066, without an image at 16.
        std::fwrite(decoded + 16 + (p == 1 && h.hasImage ? plane : 0), 1, plane, f);
        std::fclose(f);
      }
      Beauty_FreeKitArray(FaceAllocator_Builtin(), decoded);
    }
  }
  return 0;
}
