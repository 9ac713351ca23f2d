#pragma once

#include <atomic>

#include <QObject>

// Lifetime of a hand-resolved future: its holders share it through one shared pointer, and pending users
// (followed or combined futures) keep it alive by references of their own. Once nobody holds it and nothing
// is pending, an unresolved one cancels itself; a resolved one deletes itself.
class DeferredFutureBase : public QObject {
public:
  bool isResolved() const { return m_resolved.load(); }

  virtual void cancel() = 0;

protected:
  DeferredFutureBase();
  ~DeferredFutureBase() override;

  void retain();
  void release();
  // Called by the shared pointer when its last holder lets go.
  void holderReleased();
  // True for the one call that resolves; the caller then reports the end and calls resolvedReported.
  bool markResolved();
  void resolvedReported();
  // Watchers live in this object's thread, so their ends arrive through its event loop.
  void adoptChild(QObject *child);

private:
  std::atomic<int> m_references{1};
  std::atomic<bool> m_resolved{false};
  std::atomic<bool> m_deleteWhenResolved{false};
};
