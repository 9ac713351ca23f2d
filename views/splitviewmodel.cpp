/*
 * Holds the split state and signals each change after storing it, so a receiver can read the new
 * value back from the model.
 */
#include "views/splitviewmodel.h"

#include <QtGlobal>

namespace {

bool sameRect(const QRectF &a, const QRectF &b) {
  return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width()) &&
         qFuzzyCompare(a.height(), b.height());
}

} // namespace

SplitViewModel::SplitViewModel(QObject *parent) : QObject(parent) {}

void SplitViewModel::setSplitterPos(double newPos) {
  if (qFuzzyCompare(newPos, m_splitterPos))
    return;
  m_splitterPos = newPos;
  emit requestPosChange(newPos);
}

void SplitViewModel::setSplitRect(QRectF rect) {
  if (sameRect(rect, m_splitRect))
    return;
  const QRectF old = m_splitRect;
  m_splitRect = rect;
  // Sent while the splitter still has its old position; the position signal below then corrects
  // what receivers placed.
  emit requestRectChange(rect);
  // With an old rectangle from 0 to 400 and the splitter at 100, a new one at 100 with width 200
  // gives 100 + 100 * 200 / 400 = 150.
  const double pos = old.width() > 0.0 && old.height() > 0.0
                         ? rect.left() + (m_splitterPos - old.left()) * rect.width() / old.width()
                         : rect.left() - 1.0;
  if (!qFuzzyCompare(pos, m_splitterPos)) {
    m_splitterPos = pos;
    emit requestPosChange(pos);
  }
}

void SplitViewModel::setHasSplit(bool hasSplit) {
  if (hasSplit == m_hasSplit)
    return;
  m_hasSplit = hasSplit;
  emit requestHasSplitChange(hasSplit);
}

void SplitViewModel::setZoom(double zoom) {
  if (qFuzzyCompare(zoom, m_zoom))
    return;
  m_zoom = zoom;
  emit requestZoomChange(zoom);
}
