#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/common/pixelaccess.h"
#include "engines/common/planefilter.h"

namespace vtlengine {

struct CorrectionPlan;

// The luma of the small copy after the cast and black steps, and the guided-filter coefficients of the
// base layer made from it.
struct SmallLayers {
  int width = 0;
  int height = 0;
  FloatPlane guide;
  bool hasBase = false;
  FloatPlane baseA;
  FloatPlane baseB;
};

// The small layers of the last picture of preview size that an engine corrected. A correction of the
// same pixels with the same cast and black steps (the preview again after a change of exposure,
// contrast or colour) finds them here and makes neither the small copy nor the filter again; the
// values are the ones it would have made. A picture is kept only when it comes a second time, so a
// photo that is only opened and corrected once costs no memory here.
class SmallLayerMemory {
public:
  // Pictures up to this many bytes are remembered.
  static constexpr std::size_t kMaxBytes = 8u << 20;

  std::shared_ptr<const SmallLayers> find(const ImageView &image, const CorrectionPlan &plan) const;
  void keep(const ImageView &image, const CorrectionPlan &plan, std::shared_ptr<const SmallLayers> layers);

private:
  struct Entry {
    int width = 0;
    int height = 0;
    int formatCode = -1;
    bool tint = false;
    std::array<float, 9> tintMatrix{};
    float blackPoint = 0.0f;
    // The picture's rows without their padding.
    std::vector<std::uint8_t> pixels;
    std::shared_ptr<const SmallLayers> layers;
  };

  mutable std::mutex m_lock;
  std::shared_ptr<const Entry> m_last;
  // A sparse print of the last picture seen, which tells a second sight from a first.
  std::uint64_t m_seen = 0;
};

} // namespace vtlengine
