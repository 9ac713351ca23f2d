#include "panels/crop/cropwidget.h"

CropWidget::CropWidget(QWidget *parent) : GenericToolWidget(tr("CROP && ROTATE"), parent) {}

void CropWidget::imageChanged(const QSize &fullResSize, const CropSettings &settings) {
  m_fullResSize = fullResSize;
  m_settings = settings;
}
