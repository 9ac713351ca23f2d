#pragma once

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QThread>
#include <QtGlobal>

#include "model/combinedfuture.h"
#include "model/deferredfuture.h"

// Reacting to the end of background work without blocking. The callback runs from an event loop, never
// inside the call that sets it up (also for a source that has already ended): in the main thread, or in the
// context's thread for a context-bound continuation. It receives the source's result when the source has
// one, and returns nothing or a QFuture that the continuation then follows. A cancelled source skips the
// callback and cancels the continuation, so a cancellation runs down a whole chain.
namespace continuation_detail {

struct NoCancelCallback {};

template <typename T, typename F> auto invoke(F &callback, const QFuture<T> &source) {
  if constexpr (std::is_void_v<T>) {
    return callback();
  } else if constexpr (std::is_invocable_v<F &, const T &>) {
    return callback(source.result());
  } else {
    return callback();
  }
}

template <typename R> struct Followed {
  static_assert(std::is_void_v<R>, "a continuation callback returns nothing or a QFuture");
  using type = void;
};
template <typename U> struct Followed<QFuture<U>> { using type = U; };

template <typename T, typename F>
using CallbackResult = decltype(invoke<T>(std::declval<F &>(), std::declval<const QFuture<T> &>()));
template <typename T, typename F> using ResultType = typename Followed<CallbackResult<T, F>>::type;

} // namespace continuation_detail

class Continuation {
  using NoCancelCallback = continuation_detail::NoCancelCallback;
  template <typename T, typename F> using CallbackResult = continuation_detail::CallbackResult<T, F>;
  template <typename T, typename F> using ResultType = continuation_detail::ResultType<T, F>;

public:
  template <typename T, typename F>
  static QFuture<ResultType<T, F>> after(const QFuture<T> &source, F callback) {
    return attach(nullptr, source, std::move(callback), NoCancelCallback());
  }

  // `cancelCallback` (no arguments) runs once, in place of `callback`, when the source is cancelled.
  template <typename T, typename F, typename C>
  static QFuture<ResultType<T, F>> after(const QFuture<T> &source, F callback, C cancelCallback) {
    return attach(nullptr, source, std::move(callback), std::move(cancelCallback));
  }

  // Dies with `context`: destroyed before the source ends, the callback never runs and the result is
  // cancelled.
  template <typename T, typename F>
  static QFuture<ResultType<T, F>> afterIn(QObject *context, const QFuture<T> &source, F callback) {
    Q_ASSERT(context);
    return attach(context, source, std::move(callback), NoCancelCallback());
  }

  static QSharedPointer<CombinedFuture> allSettled();

  static QFuture<void> finished();

private:
  template <typename T, typename F, typename C>
  static QFuture<ResultType<T, F>> attach(QObject *context, const QFuture<T> &source, F callback,
                                          C cancelCallback) {
    using U = ResultType<T, F>;
    using Result = CallbackResult<T, F>;

    struct State {
      QFuture<T> source;
      F callback;
      C cancelCallback;
      QSharedPointer<DeferredFuture<U>> continuation;
      QFutureWatcher<T> *watcher = nullptr;
      std::atomic<bool> handled{false};

      State(const QFuture<T> &s, F f, C c)
          : source(s), callback(std::move(f)), cancelCallback(std::move(c)),
            continuation(DeferredFuture<U>::create()), watcher(new QFutureWatcher<T>()) {}

      // True for the first end signal only.
      bool take() { return !handled.exchange(true); }
      void dropWatcher() {
        watcher->disconnect();
        watcher->deleteLater();
      }
      void cancelled() {
        dropWatcher();
        if constexpr (!std::is_same_v<C, NoCancelCallback>) {
          cancelCallback();
        }
        continuation->cancel();
      }
    };

    auto state = std::make_shared<State>(source, std::move(callback), std::move(cancelCallback));
    QFutureWatcher<T> *watcher = state->watcher;
    QFuture<U> result = state->continuation->future();

    QObject *receiver = context ? context : watcher;
    QObject::connect(watcher, &QFutureWatcherBase::canceled, receiver, [state]() {
      std::shared_ptr<State> keep = state;
      if (keep->take()) {
        keep->cancelled();
      }
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [state]() {
      std::shared_ptr<State> keep = state;
      if (!keep->take()) {
        return;
      }
      // Cancelled after it finished, or a result-carrying source that ended without its result.
      bool noResult = false;
      if constexpr (!std::is_void_v<T>) {
        noResult = keep->source.resultCount() == 0;
        if (noResult && !keep->source.isCanceled()) {
          qWarning("A background result was missing; its continuation is cancelled");
        }
      }
      if (keep->source.isCanceled() || noResult) {
        keep->cancelled();
        return;
      }
      keep->dropWatcher();
      if constexpr (std::is_void_v<Result>) {
        continuation_detail::invoke<T>(keep->callback, keep->source);
        keep->continuation->finish();
      } else {
        keep->continuation->follow(continuation_detail::invoke<T>(keep->callback, keep->source));
      }
    });
    if (context) {
      QObject::connect(context, &QObject::destroyed, watcher, [state]() {
        std::shared_ptr<State> keep = state;
        if (keep->take()) {
          keep->continuation->cancel();
        }
        keep->watcher->deleteLater();
      });
    }

    QCoreApplication *app = QCoreApplication::instance();
    QThread *here = QThread::currentThread();
    if (app && here != app->thread() && (!context || context->thread() != here)) {
      watcher->moveToThread(app->thread());
    }
    watcher->setFuture(source);
    return result;
  }
};
