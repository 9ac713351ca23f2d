/*
 * Runs the picking of a point on the photo as one two-state switch. The button's click, the cancel
 * handler and the final position of a drag all go through switchLayerVisibility, which changes the
 * marker layer, the picking flag, the cross pointer and the handler stack together. The model
 * holds the point and is lent to the image area while picking.
 */
#include "panels/base/imagepointselectionwidget.h"

#include <QApplication>
#include <QCursor>

#include "panels/base/globaloperationsmanager.h"
#include "views/imagearea.h"
#include "views/overlays/imagepointselectionmodel.h"

namespace {

bool crossCursorSet() {
  // Null while the application has no override pointer.
  const QCursor *cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::CrossCursor;
}

} // namespace

ImagePointSelectionWidget::ImagePointSelectionWidget(QWidget *parent) : QPushButton(parent) {
  m_model = new ImagePointSelectionModel(this);
  m_model->setPoint(QPointF(0.5, 0.5), true);
  connect(this, &QPushButton::clicked, this, &ImagePointSelectionWidget::switchLayerVisibility);
  connect(m_model, &ImagePointSelectionModel::pointSelected, this, &ImagePointSelectionWidget::pointSelected);
  m_handler = new GlobalOperationHandler;
  // The handler is pushed when picking starts, so the toggle here ends it.
  m_handler->cancel = [this] { switchLayerVisibility(); };
}

ImagePointSelectionWidget::~ImagePointSelectionWidget() {
  // Picking ends first, so that no cross pointer and no handler outlive the button.
  if (m_picking) {
    if (m_imageArea != nullptr)
      m_imageArea->hidePointSelectionLayer();
    m_picking = false;
    if (crossCursorSet())
      QApplication::restoreOverrideCursor();
  }
  if (m_manager != nullptr)
    m_manager->removeHandler(m_handler);
  // Deleted only after its removal above, because the manager keeps the bare pointer.
  delete m_handler;
}

void ImagePointSelectionWidget::setGlobalOperationsManager(GlobalOperationsManager *manager) {
  m_manager = manager;
}

QPointF ImagePointSelectionWidget::point() const {
  return m_model->point();
}

void ImagePointSelectionWidget::setPoint(QPointF point) {
  m_model->setPoint(point, true);
}

void ImagePointSelectionWidget::switchLayerVisibility() {
  // Without a photo area the click changes nothing, not even the flag.
  if (m_imageArea == nullptr)
    return;
  if (m_picking)
    m_imageArea->hidePointSelectionLayer();
  else
    m_imageArea->showPointSelectionLayer(m_model);
  m_picking = !m_picking;
  if (m_picking) {
    // Override pointers stack: a second cross would need a second restore, so none is added over
    // an existing one.
    if (!crossCursorSet())
      QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  } else if (crossCursorSet()) {
    QApplication::restoreOverrideCursor();
  }
  if (m_manager == nullptr)
    return;
  if (m_picking)
    m_manager->pushHandler(m_handler);
  else
    m_manager->removeHandler(m_handler);
}

void ImagePointSelectionWidget::pointSelected(QPointF point, bool moving) {
  // The final position of a drag ends the picking before it is reported.
  if (!moving && m_imageArea != nullptr)
    switchLayerVisibility();
  emit selectedPointChanged(point, moving);
}
