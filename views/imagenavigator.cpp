#include "views/imagenavigator.h"

#include <QPainter>

ImageNavigator::ImageNavigator(QWidget *parent) : QWidget(parent) {}

void ImageNavigator::attachImageArea(ImageArea *area, int) {
  m_area = area;
}

void ImageNavigator::activeImageAreaChanged(ImageArea *newArea, ImageArea *) {
  m_area = newArea;
}

void ImageNavigator::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(38, 38, 38));
}
