#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include <QFutureInterface>
#include <QRunnable>
#include <QtGlobal>

// A pool job that is its own future: the pool runs it, the caller keeps the future.
// The shared flag lets the owner withdraw the job as long as it has not started.
template <typename T> class ExecutorTaskBase : public QFutureInterface<T>, public QRunnable {
public:
  using CancelFlag = std::shared_ptr<std::atomic<bool>>;

  ExecutorTaskBase()
      : QFutureInterface<T>(QFutureInterfaceBase::NoState),
        m_cancelFlag(std::make_shared<std::atomic<bool>>(false)) {
    setAutoDelete(true);
  }
  ~ExecutorTaskBase() override = default;

  // Runs on a pool thread. The flag is read once here; a job already running is never interrupted.
  void run() override {
    if (m_cancelFlag && m_cancelFlag->load()) {
      this->reportCanceled();
    } else if (!this->isCanceled()) {
      runGuarded();
    }
    this->reportFinished();
  }

protected:
  virtual void runFunctor() = 0;

  CancelFlag m_cancelFlag;

private:
  // An exception leaving a pool thread would end the process; the waiting side sees a cancelled future
  // instead.
  void runGuarded() {
    try {
      runFunctor();
    } catch (const std::exception &error) {
      qWarning("Background task failed: %s", error.what());
      this->reportCanceled();
    } catch (...) {
      qWarning("Background task failed with an unknown error");
      this->reportCanceled();
    }
  }
};
