#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QWeakPointer>
#include <QtGlobal>

#include "document/vtlimage.h"
#include "model/deferredfuture.h"

// The full-size pixels that the photos of one loader may hold at once, in bytes, counting the photos
// whose full size is on its way as well as those that hold it. A photo waits until its share fits; one
// always gets through, however large, so a photo beyond the budget still reaches full size once the others
// have let theirs go. The highest priority is let in first, and among equals the photo asked for last:
// it is the one the user is looking at. GUI thread only.
class FullSizeGate {
public:
  explicit FullSizeGate(qint64 budget) : m_budget(budget) {}

  void setBudget(qint64 budget);
  qint64 budget() const { return m_budget; }
  // Ends true once the image may load its full size, false when it was withdrawn before. An image that
  // already has its share is let in at once.
  QFuture<bool> enter(const SharedVtlImage &image, qint64 bytes, int priority = 0);
  // The image no longer waits, or no longer holds a full size: its share goes to the photos waiting.
  void leave(const SharedVtlImage &image);
  bool isWaiting(const SharedVtlImage &image) const;
  qint64 inUse() const { return m_inUse; }

private:
  struct Waiting {
    const VtlImage *key = nullptr;
    QWeakPointer<VtlImage> image;
    qint64 bytes = 0;
    int priority = 0;
    QSharedPointer<DeferredFuture<bool>> admitted;
  };

  struct Share {
    QWeakPointer<VtlImage> image;
    qint64 bytes = 0;
  };

  void dropGone();
  void admitWaiting();

  qint64 m_budget;
  qint64 m_inUse = 0;
  // A photo that went without leaving gives its share back at the next admission.
  QHash<const VtlImage *, Share> m_shares;
  // Oldest first.
  QList<Waiting> m_waiting;
};
