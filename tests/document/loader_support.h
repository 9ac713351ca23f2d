#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QThreadPool>

#include "document/vtlimage.h"
#include "environment/environment.h"
#include "model/executor.h"
#include "tests/model/futurewaiting.h"
#include "tests/support/tempdir.h"

namespace loadertest {

// A smooth, dim photo with texture, so that a correction changes it.
inline QImage makePhoto(int width, int height) {
  QImage photo(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      photo.setPixel(x, y,
                     qRgb(30 + 60 * x / width + (x * 7 + y * 3) % 11, 25 + 50 * y / height + (x * 5) % 9,
                          20 + 30 * (x + y) / (width + height)));
  return photo;
}

// Runs posted events, deferred deletions and pool work until the condition holds. The clock only ends a
// hung test; the caller decides by the condition.
inline bool waitUntil(const std::function<bool()> &condition) {
  QElapsedTimer guard;
  guard.start();
  while (!condition()) {
    if (guard.elapsed() > 120000)
      return false;
    QThreadPool::globalInstance()->waitForDone(5);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Waits for the pool and the event loop to run dry several times over.
inline void settle() {
  for (int pass = 0; pass < 20; ++pass) {
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
  }
}

// Holds the only pool thread until released, so that queued tasks wait in the pool's priority queue.
class PoolGate {
public:
  PoolGate() {
    m_threads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    auto opened = m_open.get_future().share();
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> running = started->get_future();
    m_blocker = Executor::run<int>(1 << 30, std::function<int()>([opened, started]() {
                                     started->set_value();
                                     opened.wait();
                                     return 0;
                                   }));
    running.wait();
  }
  ~PoolGate() {
    open();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
  }
  void open() {
    if (!m_opened) {
      m_opened = true;
      m_open.set_value();
    }
  }

private:
  int m_threads = 1;
  bool m_opened = false;
  std::promise<void> m_open;
  QFuture<int> m_blocker;
};

inline void useBuiltEngines() {
  Environment::setAppId("test");
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
}

} // namespace loadertest
