#include "save/memorybudget.h"

#include <QMutexLocker>

#include "platform/io/decodedimage.h"

namespace {

constexpr qint64 kMebibyte = qint64(1024) * 1024;

} // namespace

MemoryBudget &MemoryBudget::saving() {
  static MemoryBudget budget(savingCapacity(machineMemoryBytes()));
  return budget;
}

qint64 MemoryBudget::savingCapacity(quint64 machineBytes) {
  // A twentieth of the machine, the open photos and the rest of the desktop keep the remainder. Beyond
  // three or four 24-megapixel photos at once the cores, not the photos in flight, bound a save, so more
  // memory buys no speed; a small machine still corrects one photo at a time.
  const qint64 share = machineBytes == 0 ? 512 * kMebibyte : qint64(machineBytes / 20);
  return qBound(256 * kMebibyte, share, 512 * kMebibyte);
}

qint64 MemoryBudget::costOfPixels(qint64 pixels) {
  // What one full-size correction and encode adds to the peak of a save, measured over twenty 24-megapixel
  // photos with grain (some 130 MB each), with a margin.
  return qMax<qint64>(pixels, 1) * 6;
}

void MemoryBudget::acquire(qint64 bytes) {
  QMutexLocker lock(&m_mutex);
  while (m_inUse > 0 && m_inUse + bytes > m_capacity)
    m_freed.wait(&m_mutex);
  m_inUse += bytes;
}

void MemoryBudget::release(qint64 bytes) {
  QMutexLocker lock(&m_mutex);
  m_inUse -= bytes;
  m_freed.wakeAll();
}

qint64 MemoryBudget::inUse() const {
  QMutexLocker lock(&m_mutex);
  return m_inUse;
}
