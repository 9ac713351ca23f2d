#pragma once

#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include "document/vtlimage.h"

class ImageArea;
class ImageModel;

// The small overview of the whole cropped and turned corrected preview, with a red frame around what the
// active view shows; a press or a drag centres that view there.
class ImageNavigator : public QWidget {
  Q_OBJECT

public:
  explicit ImageNavigator(QWidget *parent = nullptr);

  void setVtlImage(const SharedVtlImage &image);
  void attachImageArea(ImageArea *area, bool disconnectPrevious);
  ImageArea *imageArea() const { return m_area; }
  ImageModel *imageModel() const { return m_model; }
  QRectF shownRegion() const { return m_shownRegion; }
  // Widget pixels to shown-region coordinates, as the last paint built it.
  QTransform widgetToImage() const { return m_widgetToImage; }

public slots:
  void update();
  void activeImageAreaChanged(ImageArea *newArea, ImageArea *oldArea);

private slots:
  void regionShownChanged(QRectF region);
  void setImageModel(ImageModel *model);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void centerViewAt(const QPoint &widgetPoint);

  QPointer<ImageArea> m_area;
  SharedVtlImage m_image;
  ImageModel *m_model = nullptr;
  QTransform m_widgetToImage;
  // Presses map through the transform only once a paint has built it.
  bool m_mappingValid = false;
  QRectF m_shownRegion;
  bool m_dragging = false;
};
