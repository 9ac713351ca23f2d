/*
 * Gives each added future a watcher that reports its end exactly once to onSettled, which counts
 * ends against additions and resolves the combination when the two are equal.
 */
#include "model/combinedfuture.h"

#include <memory>

#include <QFutureWatcher>

QSharedPointer<CombinedFuture> CombinedFuture::create() {
  return QSharedPointer<CombinedFuture>(new CombinedFuture(),
                                        [](CombinedFuture *combined) { combined->holderReleased(); });
}

void CombinedFuture::addFuture(const QFuture<void> &future) {
  if (isResolved()) {
    return;
  }
  ++m_added;
  retain();
  auto *watcher = new QFutureWatcher<void>();
  adoptChild(watcher);
  // A cancelled future signals both canceled and finished; it settles once.
  auto handled = std::make_shared<bool>(false);
  connect(watcher, &QFutureWatcherBase::canceled, this, [this, watcher, handled]() {
    if (*handled) {
      return;
    }
    *handled = true;
    watcher->deleteLater();
    onSettled(true);
  });
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, handled]() {
    if (*handled) {
      return;
    }
    *handled = true;
    watcher->deleteLater();
    onSettled(watcher->future().isCanceled());
  });
  watcher->setFuture(future);
}

void CombinedFuture::onSettled(bool cancelled) {
  ++m_settled;
  m_anyCancelled = m_anyCancelled || cancelled;
  // A cancellation is only remembered until the counts meet: with three added and the first
  // cancelled, the combination still waits for the other two and then cancels. Once they meet it
  // has ended, and addFuture ignores later additions.
  if (m_settled == m_added) {
    if (m_anyCancelled) {
      cancel();
    } else {
      finish();
    }
  }
  release();
}
