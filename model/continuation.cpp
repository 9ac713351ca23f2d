/*
 * Hands out an empty combination to fill, and a future that has already finished.
 */
#include "model/continuation.h"

QSharedPointer<CombinedFuture> Continuation::allSettled() {
  return CombinedFuture::create();
}

QFuture<void> Continuation::finished() {
  QSharedPointer<DeferredFuture<void>> done = DeferredFuture<void>::create();
  done->finish();
  return done->future();
}
