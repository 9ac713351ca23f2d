/*
 * Counts one reference for all holders together and one for each pending user. When the last goes,
 * an unresolved future is cancelled, and that resolve leads to deletion through the event loop.
 */
#include "model/deferredfuturebase.h"

#include <QCoreApplication>
#include <QThread>

DeferredFutureBase::DeferredFutureBase() {
  // Bookkeeping happens in the main thread; a thread without an event loop would never delete the object.
  QCoreApplication *app = QCoreApplication::instance();
  if (app && thread() != app->thread()) {
    moveToThread(app->thread());
  }
}

DeferredFutureBase::~DeferredFutureBase() = default;

void DeferredFutureBase::retain() {
  m_references.fetch_add(1);
}

void DeferredFutureBase::release() {
  if (m_references.fetch_sub(1) == 1 && !isResolved()) {
    cancel();
  }
}

void DeferredFutureBase::holderReleased() {
  // Stored before the check, so either a resolve on another thread sees the flag or this call sees
  // the resolve.
  m_deleteWhenResolved.store(true);
  if (isResolved()) {
    deleteLater();
    return;
  }
  release();
}

bool DeferredFutureBase::markResolved() {
  bool expected = false;
  return m_resolved.compare_exchange_strong(expected, true);
}

void DeferredFutureBase::resolvedReported() {
  if (m_deleteWhenResolved.load()) {
    deleteLater();
  }
}

void DeferredFutureBase::adoptChild(QObject *child) {
  // QObject accepts a parent only from the same thread, so the move comes first.
  if (child->thread() != thread()) {
    child->moveToThread(thread());
  }
  child->setParent(this);
}
