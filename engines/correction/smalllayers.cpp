#include "engines/correction/smalllayers.h"

#include <cstring>
#include <utility>

#include "engines/correction/correctionplan.h"

namespace vtlengine {

namespace {

std::size_t rowBytes(const ImageView &image) {
  return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.format.bytesPerPixel);
}

} // namespace

std::shared_ptr<const SmallLayers> SmallLayerMemory::find(const ImageView &image,
                                                          const CorrectionPlan &plan) const {
  std::shared_ptr<const Entry> last;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    last = m_last;
  }
  if (!last || last->width != image.width || last->height != image.height ||
      last->formatCode != image.format.code || last->tint != plan.tint ||
      (plan.tint && last->tintMatrix != plan.tintMatrix) || last->blackPoint != plan.tone.blackPoint) {
    return nullptr;
  }
  const std::size_t row = rowBytes(image);
  for (int y = 0; y < image.height; ++y) {
    if (std::memcmp(last->pixels.data() + static_cast<std::size_t>(y) * row, image.row(y), row) != 0) {
      return nullptr;
    }
  }
  return last->layers;
}

void SmallLayerMemory::keep(const ImageView &image, const CorrectionPlan &plan,
                            std::shared_ptr<const SmallLayers> layers) {
  const std::size_t row = rowBytes(image);
  if (row * static_cast<std::size_t>(image.height) > kMaxBytes) {
    return;
  }
  auto entry = std::make_shared<Entry>();
  entry->width = image.width;
  entry->height = image.height;
  entry->formatCode = image.format.code;
  entry->tint = plan.tint;
  entry->tintMatrix = plan.tintMatrix;
  entry->blackPoint = plan.tone.blackPoint;
  entry->pixels.resize(row * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(entry->pixels.data() + static_cast<std::size_t>(y) * row, image.row(y), row);
  }
  entry->layers = std::move(layers);
  const std::lock_guard<std::mutex> lock(m_lock);
  m_last = std::move(entry);
}

} // namespace vtlengine
