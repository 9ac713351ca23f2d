/*
 * Paints the corrected low-resolution preview fitted into the widget and, in the same pass, builds
 * the transform that later turns mouse points back into image coordinates. The photo, its model
 * and the attached area arrive through separate calls, which store them and schedule a repaint. A
 * press or drag asks the area to centre itself; the red frame moves once the area reports its
 * region through shownRegionChanged.
 */
#include "views/imagenavigator.h"

#include <QMouseEvent>
#include <QPainter>

#include "document/imagemodel.h"
#include "views/imagearea.h"

ImageNavigator::ImageNavigator(QWidget *parent) : QWidget(parent) {}

// Hides the overloads of QWidget::update, so that &ImageNavigator::update names a single function
// for connect.
void ImageNavigator::update() {
  QWidget::update();
}

void ImageNavigator::activeImageAreaChanged(ImageArea *newArea, ImageArea *) {
  // Whatever the old area is reported as, only the new one may drive the frame.
  attachImageArea(newArea, true);
  setImageModel(newArea != nullptr ? newArea->imageModel() : nullptr);
}

// Without disconnectPrevious the old area stays connected and still moves the frame, while presses
// go to the new area.
void ImageNavigator::attachImageArea(ImageArea *area, bool disconnectPrevious) {
  if (disconnectPrevious && m_area)
    disconnect(m_area.data(), &ImageArea::shownRegionChanged, this, &ImageNavigator::regionShownChanged);
  m_area = area;
  if (area != nullptr) {
    connect(area, &ImageArea::shownRegionChanged, this, &ImageNavigator::regionShownChanged);
    m_shownRegion = area->shownRegion();
  } else {
    m_shownRegion = QRectF();
  }
  update();
}

void ImageNavigator::regionShownChanged(QRectF region) {
  m_shownRegion = region;
  update();
}

void ImageNavigator::setImageModel(ImageModel *model) {
  // Also drops the old model's destroyed handler, which would otherwise clear the pointer to the
  // new model.
  if (m_model != nullptr)
    disconnect(m_model, nullptr, this, nullptr);
  m_model = model;
  if (model != nullptr) {
    connect(model, &QObject::destroyed, this, [this] {
      m_model = nullptr;
      m_mappingValid = false;
      update();
    });
    connect(model, &ImageModel::requestCropChange, this, &ImageNavigator::update);
    connect(model, &ImageModel::requestTransformChange, this, &ImageNavigator::update);
  }
  m_mappingValid = false;
  update();
}

void ImageNavigator::setVtlImage(const SharedVtlImage &image) {
  if (m_image) {
    disconnect(m_image.data(), &VtlImage::requestImageModelChange, this, &ImageNavigator::setImageModel);
    // The slot was a lambda and cannot be named, so all connections of this signal to the
    // navigator go.
    disconnect(m_image.data(), &VtlImage::requestImageChange, this, nullptr);
  }
  m_image = image;
  if (image) {
    connect(image.data(), &VtlImage::requestImageChange, this, [this] { update(); });
    connect(image.data(), &VtlImage::requestImageModelChange, this, &ImageNavigator::setImageModel);
    setImageModel(image->imageModel());
  }
  // Without a photo nothing else repaints the frame, which would keep showing the last one.
  update();
}

void ImageNavigator::paintEvent(QPaintEvent *) {
  // Presses map through the frame's mapping only while a preview is drawn.
  m_mappingValid = false;
  if (!m_image || m_model == nullptr)
    return;
  const QImage preview = m_image->cachedImage(VtlImage::LOWRES_CORRECTED);
  const QRectF low = m_model->lowResCropRect();
  const QRectF full = m_model->fullResCropRect();
  if (preview.isNull() || low.width() <= 0.0 || low.height() <= 0.0 || full.width() <= 0.0)
    return;
  const QTransform view = m_model->transform();
  const QRectF bounds = view.mapRect(QRectF(preview.rect()));
  // With a crop 6000 wide at full size and 1500 x 1000 in the preview, toPreview is 0.25; a 300 x
  // 300 widget fits it as 300 x 200, so scale is 0.2.
  const qreal toPreview = low.width() / full.width();
  const qreal scale = low.size().scaled(QSizeF(size()), Qt::KeepAspectRatio).width() / low.width();
  const QPointF centre = QRectF(rect()).center().toPoint();
  const QPointF lowCentre = low.center() * scale;

  QPainter painter(this);
  painter.save();
  // A point passes these steps in reverse: turned by the view, shifted so the turned picture
  // starts at the origin, scaled, then moved so the crop's centre meets the widget's.
  painter.translate(centre - lowCentre);
  painter.scale(scale, scale);
  // Set while the painter is still in crop coordinates, so the turn added below does not turn the
  // clip.
  painter.setClipRect(low);
  painter.translate(-bounds.topLeft());
  painter.setTransform(view, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(QPointF(0.0, 0.0), preview);
  // Comes after the drawing and serves only the mapping: a region 1500 wide becomes 375 preview
  // pixels, then 75 in the widget.
  painter.scale(toPreview, toPreview);
  const QTransform regionToWidget = painter.transform();
  painter.restore();

  painter.setPen(QPen(Qt::red, 1));
  painter.setBrush(Qt::NoBrush);
  // Kept one pixel inside, so that a frame as wide as the widget still shows its right and bottom lines.
  painter.drawRect(regionToWidget.mapRect(m_shownRegion).intersected(QRectF(rect()).adjusted(0, 0, -1, -1)));
  m_widgetToImage = regionToWidget.inverted();
  m_mappingValid = true;
}

void ImageNavigator::resizeEvent(QResizeEvent *event) {
  // The stored region stays in the view's image coordinates until the view reports a new one.
  QWidget::resizeEvent(event);
  update();
}

void ImageNavigator::centerViewAt(const QPoint &widgetPoint) {
  if (!m_area || !m_mappingValid)
    return;
  const QPoint imagePoint = m_widgetToImage.map(widgetPoint);
  m_area->centerOn(QPointF(imagePoint));
}

void ImageNavigator::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  m_dragging = true;
  centerViewAt(event->pos());
}

void ImageNavigator::mouseMoveEvent(QMouseEvent *event) {
  if (m_dragging)
    centerViewAt(event->pos());
}

void ImageNavigator::mouseReleaseEvent(QMouseEvent *) {
  m_dragging = false;
}

// Coming back with the button still held does not resume the drag; that takes a new press.
void ImageNavigator::leaveEvent(QEvent *) {
  m_dragging = false;
}
