#include "save/memorybudget.h"

#include <QMutexLocker>

MemoryBudget &MemoryBudget::saving() {
  // Room for a 24-megapixel photo on each of eight pool threads, within a peak of 2 GB.
  static MemoryBudget budget(qint64(1750) * 1024 * 1024);
  return budget;
}

qint64 MemoryBudget::costOfPixels(qint64 pixels) {
  // About the measured peak of one full-size correction and encode (24 megapixels: some 190 MB), with a
  // margin.
  return qMax<qint64>(pixels, 1) * 9;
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
