#pragma once

#include <QFuture>
#include <QSharedPointer>

#include "model/deferredfuture.h"

// Ends when every added future has settled: finished when all finished, cancelled when any was cancelled.
// Add at least one future before the combined future is observed: an empty combination only ends, cancelled,
// when its last holder lets go.
class CombinedFuture : public DeferredFuture<void> {
public:
  static QSharedPointer<CombinedFuture> create();

  // Futures of any result type; nothing happens once the combination has ended.
  template <typename U> void add(const QFuture<U> &future) { addFuture(QFuture<void>(future)); }

private:
  CombinedFuture() = default;

  void addFuture(const QFuture<void> &future);
  void onSettled(bool cancelled);

  int m_added = 0;
  int m_settled = 0;
  bool m_anyCancelled = false;
};
