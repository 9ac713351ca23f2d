/*
 * Ends a QFuture by hand or by following another one. Every way to end goes through markResolved,
 * so only the first caller reports to m_interface, and resolvedReported then lets an object
 * without holders delete itself. A followed future adds a reference and a child watcher, whose
 * signals resolve this object from its own thread's event loop.
 */
#pragma once

#include <memory>
#include <type_traits>

#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QSharedPointer>

#include "model/deferredfuturebase.h"

// A future that is finished or cancelled by hand, or ends as another future ends. It resolves once;
// later finishes, cancellations and ends of followed futures are ignored.
template <typename T> class DeferredFuture : public DeferredFutureBase {
public:
  static QSharedPointer<DeferredFuture<T>> create() {
    return QSharedPointer<DeferredFuture<T>>(new DeferredFuture<T>(),
                                             [](DeferredFuture<T> *deferred) { deferred->holderReleased(); });
  }

  ~DeferredFuture() override {
    // An object destroyed while unresolved still ends its future, so nobody is left waiting on it.
    if (!m_interface.isFinished()) {
      m_interface.reportCanceled();
      m_interface.reportFinished();
    }
  }

  QFuture<T> future() { return m_interface.future(); }

  void finish() {
    if (!markResolved()) {
      return;
    }
    m_interface.reportFinished();
    resolvedReported();
  }

  template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>> void finish(const U &result) {
    if (!markResolved()) {
      return;
    }
    m_interface.reportFinished(&result);
    resolvedReported();
  }

  void cancel() override {
    if (!markResolved()) {
      return;
    }
    // Cancelled is reported before finished, so whoever the finish wakes already sees the
    // cancellation.
    m_interface.reportCanceled();
    m_interface.reportFinished();
    resolvedReported();
  }

  // Ends as `other` ends, with its result; stays alive for it even when every holder has let go.
  template <typename U> void follow(const QFuture<U> &other) {
    static_assert(std::is_void_v<T> || std::is_same_v<T, U>,
                  "a deferred future follows a future of its own type");
    retain();
    auto *watcher = new QFutureWatcher<U>();
    adoptChild(watcher);
    // Shared by both slots, because a cancelled future signals twice and the reference may be
    // given back only once.
    auto handled = std::make_shared<bool>(false);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, this, [this, watcher, handled]() {
      if (*handled) {
        return;
      }
      *handled = true;
      watcher->deleteLater();
      cancel();
      release();
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, handled]() {
      if (*handled) {
        return;
      }
      *handled = true;
      watcher->deleteLater();
      QFuture<U> ended = watcher->future();
      if (ended.isCanceled()) {
        cancel();
      } else if constexpr (std::is_void_v<T>) {
        finish();
      } else if (ended.resultCount() > 0) {
        finish(ended.result());
      } else {
        // The followed future finished without a result, so this one does too; readers have to
        // check resultCount before they call result.
        finish();
      }
      // Must come after the resolve: with every holder gone this drops the last reference, and
      // release would cancel a future that is still open.
      release();
    });
    watcher->setFuture(other);
  }

protected:
  DeferredFuture() { m_interface.reportStarted(); }

private:
  QFutureInterface<T> m_interface;
};
