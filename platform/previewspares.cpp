/*
 * Passes large pixel buffers from one preview correction to the next. A correction takes the
 * spares out, works on them without the lock, and hands buffers back through keepWorkingCopy and
 * recycle. A taken spare belongs to its taker alone, so the lock guards only the exchange and not
 * the pixel copying.
 */
#include "platform/previewspares.h"

#include <cstring>
#include <utility>

#include "platform/pipeline/layercheckpoint.h"

namespace {

bool sameGeometry(const ImageBuffer &a, const ImageBuffer &b) {
  return a.hasPixels() && b.hasPixels() && a.byteSize == b.byteSize && a.width == b.width &&
         a.height == b.height && a.stride == b.stride && a.channels == b.channels &&
         a.bitsPerChannel == b.bitsPerChannel;
}

} // namespace

ImageBuffer PreviewSpares::copyOf(const ImageBuffer &source) {
  ImageBuffer spare;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    spare = std::move(m_working);
  }
  // A spare of another geometry is not put back; it goes when this returns.
  if (!sameGeometry(spare, source))
    return source.clone();
  std::memcpy(spare.pixels, source.pixels, source.byteSize);
  return spare;
}

std::vector<std::uint8_t> PreviewSpares::checkpointStorage() {
  std::vector<std::uint8_t> storage;
  std::lock_guard<std::mutex> lock(m_lock);
  storage.swap(m_checkpointStorage);
  // Drops the old contents but keeps the capacity, which is what the next checkpoint reuses.
  storage.clear();
  return storage;
}

void PreviewSpares::keepWorkingCopy(ImageBuffer working) {
  std::lock_guard<std::mutex> lock(m_lock);
  // The one let go is freed after the lock, with `working` when it is not kept.
  if (m_keeping)
    std::swap(m_working, working);
}

void PreviewSpares::recycle(std::shared_ptr<const LayerCheckpoint> replaced) {
  // The count includes this parameter, so a caller that still holds its own pointer gets nothing
  // recycled.
  if (!replaced || replaced.use_count() != 1)
    return;
  // The last owner: the checkpoint was made as a mutable object and nobody reads it any more.
  std::vector<std::uint8_t> storage = std::move(const_cast<LayerCheckpoint &>(*replaced).pixels);
  replaced.reset();
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_keeping && storage.capacity() > m_checkpointStorage.capacity())
    m_checkpointStorage.swap(storage);
}

void PreviewSpares::clear() {
  // Declared before the lock guard, so they are destroyed after it and the memory is freed with
  // the lock released.
  ImageBuffer working;
  std::vector<std::uint8_t> storage;
  std::lock_guard<std::mutex> lock(m_lock);
  working = std::move(m_working);
  storage.swap(m_checkpointStorage);
}

void PreviewSpares::setKeeping(bool keeping) {
  ImageBuffer working;
  std::vector<std::uint8_t> storage;
  std::lock_guard<std::mutex> lock(m_lock);
  // Changed under the same lock as the release, so a buffer given back later finds keeping off.
  m_keeping = keeping;
  if (!keeping) {
    working = std::move(m_working);
    storage.swap(m_checkpointStorage);
  }
}

std::size_t PreviewSpares::heldBytes() {
  std::lock_guard<std::mutex> lock(m_lock);
  return (m_working.hasPixels() ? m_working.byteSize : 0) + m_checkpointStorage.capacity();
}
