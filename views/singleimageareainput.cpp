/*
 * Turns mouse and key input on the photo view into scrolling and split changes. A press on a photo
 * or a face layer drops the split, so the left clipper, which holds the original, fills the whole
 * area until a release brings the split back. Handlers that scroll call the base class first and
 * then read the visible region, because the region follows from the scroll position.
 */
#include "views/singleimagearea.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "views/imageitem.h"
#include "views/overlays/discarditem.h"
#include "views/overlays/fdfaceslayer.h"
#include "views/overlays/imagepointselectionlayer.h"
#include "views/overlays/sfbfaceslayer.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"

double SingleImageArea::sliderPosition() {
  return m_displayMode == DISPLAY_SPLIT ? m_splitView->model()->splitterPos() : -1.0;
}

void SingleImageArea::setSliderPosition(double pos) {
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->model()->setSplitterPos(pos);
}

void SingleImageArea::centerPreviewSlider() {
  // Comes first because a change of zoom mode may replace the split rectangle, whose centre the
  // splitter then takes.
  setZoomMode(ZOOM_FIT);
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->centerSplitter();
}

void SingleImageArea::resetPreviewSlider() {
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->resetSplitter();
}

bool SingleImageArea::pressHidesSplit(const QPoint &pos) const {
  if (m_displayMode != DISPLAY_SPLIT)
    return false;
  // While a face is being created, the press keeps the split as it is.
  if (!m_sfbFacesModel.isNull() && m_sfbFacesModel->isCreatingFace())
    return false;
  // A press on the slider moves the split instead; one on the point layer picks a point.
  for (QGraphicsItem *item = itemAt(pos); item != nullptr; item = item->parentItem()) {
    if (item == m_originalItem || item == m_correctedItem)
      return true;
    for (int index = 0; index < 2; ++index) {
      if (item == m_fdFacesLayers[index] || item == m_sfbFacesLayers[index])
        return true;
      if (item == m_pointLayers[index])
        return false;
    }
  }
  return false;
}

void SingleImageArea::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    m_leftButtonDown = true;
    emit imageAreaSelected(this);
  }
  if (pressHidesSplit(event->pos()))
    m_splitView->setHasSplit(false);
  QGraphicsView::mousePressEvent(event);
}

void SingleImageArea::mouseMoveEvent(QMouseEvent *event) {
  QGraphicsView::mouseMoveEvent(event);
  if (m_leftButtonDown && !m_splitView->isSliderDragging())
    updateShownRegion();
}

void SingleImageArea::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    m_leftButtonDown = false;
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->setHasSplit(true);
  QGraphicsView::mouseReleaseEvent(event);
}

void SingleImageArea::leaveEvent(QEvent *event) {
  // Moves after the pointer returns leave the region alone until a new left press.
  m_leftButtonDown = false;
  QGraphicsView::leaveEvent(event);
}

void SingleImageArea::keyPressEvent(QKeyEvent *event) {
  QGraphicsView::keyPressEvent(event);
  switch (event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Right:
  case Qt::Key_Down:
    updateShownRegion();
    break;
  default:
    break;
  }
}
