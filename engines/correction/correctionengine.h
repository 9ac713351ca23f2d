#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engines/correction/engineprofile.h"
#include "engines/correction/facefinder.h"
#include "engines/correction/smalllayers.h"
#include "engines/common/pixelaccess.h"

namespace vtlengine {

// One engine object: independent of every other, so several platforms can correct at once.
class CorrectionEngine {
public:
  explicit CorrectionEngine(const char *cascadeDir = defaultCascadeDir());

  // Where Debian's opencv-data puts the cascades.
  static const char *defaultCascadeDir();

  static CorrectionEngine *fromHandle(void *handle);

  // The profile of an image; a failed profile (status bit 0) for an unusable one, never null.
  EngineProfile *analyse(const ImageView *image);
  // 0 when done; the block's strength field then holds the strength used.
  int apply(const ImageView &image, const EngineProfile &profile, std::uint8_t *block);

  void setSingleThreaded(bool on) { m_singleThreaded.store(on); }
  bool singleThreaded() const { return m_singleThreaded.load(); }

  static EngineProfile *failedProfile(int width, int height);

private:
  static constexpr std::uint32_t kMagic = 0x454C5456u;
  std::uint32_t m_magic = kMagic;
  std::atomic<bool> m_singleThreaded{false};
  FaceFinder m_faces;
  SmallLayerMemory m_smallLayers;
};

} // namespace vtlengine
