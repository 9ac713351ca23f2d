/*
 * Computes the mask overlays in a background job and puts the result on both photo items. A
 * request made during a job is only noted and leads to one more job afterwards. Each job carries a
 * generation number, and a result whose number is no longer current is dropped.
 */
#include "views/singleimagearea.h"

#include <QTimer>

#include "model/continuation.h"
#include "document/sfbfacesmodel.h"
#include "views/imageitem.h"
#include "views/maskoverlayjob.h"

void SingleImageArea::showImageMask() {
  if (m_maskFuture.isCanceled()) {
    m_maskFuture = Continuation::finished();
    return;
  }
  if (m_maskJobRunning) {
    m_maskPending = true;
    return;
  }
  startMaskJob();
}

void SingleImageArea::startMaskJob() {
  const quint64 generation = ++m_maskGeneration;
  m_maskJobRunning = true;
  // Submitted from the event loop; what the job reads is copied there, on this thread.
  m_maskFuture = Continuation::afterIn(this, Continuation::finished(), [this, generation]() -> QFuture<void> {
    // A hide may have run between the submission and this call; then no job is started.
    if (generation != m_maskGeneration)
      return Continuation::finished();
    QFuture<QVector<QImage>> job = startMaskOverlayJob(m_image);
    return Continuation::afterIn(this, job, [this, generation](const QVector<QImage> &overlays) {
      maskJobDone(generation, overlays);
    });
  });
}

void SingleImageArea::maskJobDone(quint64 generation, const QVector<QImage> &overlays) {
  if (generation != m_maskGeneration || m_maskFuture.isCanceled())
    return;
  // Reset before the repeat is queued, or showImageMask would take the job for a running one and
  // only note the request again.
  m_maskJobRunning = false;
  const QList<QImage> images = overlays.toList();
  m_correctedItem->setMaskOverlays(images);
  m_originalItem->setMaskOverlays(images);
  if (m_maskPending) {
    m_maskPending = false;
    QTimer::singleShot(0, this, &SingleImageArea::showImageMask);
  }
}

void SingleImageArea::hideImageMask() {
  QTimer::singleShot(0, this, [this] {
    m_maskFuture.cancel();
    // A running job is disowned: its result will not match.
    ++m_maskGeneration;
    m_maskJobRunning = false;
    m_maskPending = false;
    m_correctedItem->setMaskOverlays(QList<QImage>());
    m_originalItem->setMaskOverlays(QList<QImage>());
  });
}
