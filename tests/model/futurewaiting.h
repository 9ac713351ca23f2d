#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

// Spins the event loop until the future has ended. The time limit only stops a hung test; the caller decides
// by the future's own state.
template <typename T> bool waitForEnd(const QFuture<T> &future) {
  if (!future.isFinished()) {
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
  }
  return future.isFinished();
}

// Delivers everything already posted to this thread, including what those events post in turn and
// deferred deletions.
inline void drainEvents() {
  for (int pass = 0; pass < 8; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}
