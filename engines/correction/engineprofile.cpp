/*
 * Turns a public header pointer back into the whole profile once its magic and size match.
 */
#include "engines/correction/engineprofile.h"

#include <cstddef>
#include <type_traits>

namespace vtlengine {

static_assert(std::is_standard_layout<EngineProfile>::value, "the header must open the profile");
static_assert(offsetof(EngineProfile, header) == 0, "the header must open the profile");

const EngineProfile *profileFrom(const VTL_PROFILE_HEADER *header) {
  if (header == nullptr || header->magic != VTL_PROFILE_MAGIC || header->size != sizeof(EngineProfile)) {
    return nullptr;
  }
  // Valid because the asserts above keep the header at offset 0.
  return reinterpret_cast<const EngineProfile *>(header);
}

} // namespace vtlengine
