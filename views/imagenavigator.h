#pragma once

#include <QWidget>

#include "model/document/vtlimage.h"

class ImageArea;

// The small overview of the shown photo with the visible region marked.
class ImageNavigator : public QWidget {
  Q_OBJECT

public:
  explicit ImageNavigator(QWidget *parent = nullptr);

  void attachImageArea(ImageArea *area, int reserved);
  void activeImageAreaChanged(ImageArea *newArea, ImageArea *oldArea);
  void setVtlImage(const SharedVtlImage &image) { m_image = image; }
  ImageArea *imageArea() const { return m_area; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ImageArea *m_area = nullptr;
  SharedVtlImage m_image;
};
