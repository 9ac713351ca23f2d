// The eye search as a module of the plug-in folder: its one entry point is the cascade search.
#include <cstdint>

#include "faceengine/eyecascade/eyecascade.h"

extern "C" __attribute__((visibility("default"))) std::int32_t
FaceEyes_Search(const std::uint8_t *crop, std::int32_t width, std::int32_t height, std::int32_t *hits,
                std::int32_t capacity) {
  return FaceEyeCascade_Search(crop, width, height, hits, capacity);
}
