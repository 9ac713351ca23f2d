/*
 * A job started without a flag gets a fresh one that its caller cannot reach.
 */
#include "model/executor.h"

QFuture<void> Executor::run(int priority, std::function<void()> job) {
  return run<void>(priority, newCancelFlag(), std::move(job));
}

Executor::CancelFlag Executor::newCancelFlag() {
  return std::make_shared<std::atomic<bool>>(false);
}
