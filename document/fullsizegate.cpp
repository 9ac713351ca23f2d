/*
 * Shares a byte budget out among photos: requests queue with their cost, and a new request, a
 * departure or a new budget runs the same admission round, which drops destroyed images and then
 * admits until the best candidate no longer fits. The bytes in use equal the sum of the shares
 * held, so both change together.
 */
#include "document/fullsizegate.h"

void FullSizeGate::setBudget(qint64 budget) {
  m_budget = budget;
  admitWaiting();
}

QFuture<bool> FullSizeGate::enter(const SharedVtlImage &image, qint64 bytes, int priority) {
  // Shares are keyed by address, so those of destroyed images go first: a new image at a reused
  // address would otherwise be taken for the old holder.
  dropGone();
  QSharedPointer<DeferredFuture<bool>> admitted = DeferredFuture<bool>::create();
  if (m_shares.contains(image.data())) {
    admitted->finish(true);
    return admitted->future();
  }
  // A second request of a waiting image takes the place of the first.
  for (int i = 0; i < m_waiting.size(); ++i) {
    if (m_waiting[i].key == image.data()) {
      m_waiting[i].admitted->finish(false);
      m_waiting.removeAt(i);
      break;
    }
  }
  m_waiting.append({image.data(), image.toWeakRef(), qMax<qint64>(bytes, 0), priority, admitted});
  QFuture<bool> future = admitted->future();
  admitWaiting();
  return future;
}

void FullSizeGate::leave(const SharedVtlImage &image) {
  for (int i = 0; i < m_waiting.size(); ++i) {
    if (m_waiting[i].key == image.data()) {
      m_waiting[i].admitted->finish(false);
      m_waiting.removeAt(i);
      break;
    }
  }
  auto share = m_shares.find(image.data());
  if (share != m_shares.end()) {
    m_inUse -= share.value().bytes;
    m_shares.erase(share);
  }
  admitWaiting();
}

bool FullSizeGate::isWaiting(const SharedVtlImage &image) const {
  for (const Waiting &waiting : m_waiting)
    if (waiting.key == image.data())
      return true;
  return false;
}

void FullSizeGate::dropGone() {
  for (auto share = m_shares.begin(); share != m_shares.end();) {
    if (share.value().image.isNull()) {
      m_inUse -= share.value().bytes;
      share = m_shares.erase(share);
    } else {
      ++share;
    }
  }
}

void FullSizeGate::admitWaiting() {
  dropGone();
  for (int i = m_waiting.size() - 1; i >= 0; --i) {
    if (m_waiting[i].image.isNull()) {
      m_waiting[i].admitted->finish(false);
      m_waiting.removeAt(i);
    }
  }
  while (!m_waiting.isEmpty()) {
    int next = m_waiting.size() - 1;
    for (int i = next - 1; i >= 0; --i)
      if (m_waiting[i].priority > m_waiting[next].priority)
        next = i;
    // With a budget of 100 and 70 in use, a photo of 40 waits, and smaller ones behind it wait
    // too. Nothing in use admits any size.
    if (m_inUse > 0 && m_inUse + m_waiting[next].bytes > m_budget)
      return;
    const Waiting admitted = m_waiting.takeAt(next);
    m_shares.insert(admitted.key, {admitted.image, admitted.bytes});
    m_inUse += admitted.bytes;
    admitted.admitted->finish(true);
  }
}
