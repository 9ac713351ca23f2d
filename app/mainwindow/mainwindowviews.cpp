#include "app/mainwindow/mainwindow.h"

#include <algorithm>

#include "app/mainwindow/ui_mainwindow.h"
#include "document/openfilemanager.h"
#include "views/imagearea.h"

void MainWindow::connectViews() {
  connect(m_ui->pageGridView, &PageGridView::requestCurrentImageChange, m_openFileManager,
          [this](int idxOnPage) { m_openFileManager->selectFileByIndexOnCurrentPage(idxOnPage); });
  ImageArea *area = currentArea();
  m_ui->navigator->attachImageArea(area, 0);
  m_ui->graduatedFilterWidget->activeImageAreaChanged(0, area, nullptr);
  connect(m_ui->pageGridView, &PageGridView::activeImageAreaChanged, this,
          &MainWindow::activeImageAreaChanged);
  connect(m_ui->pageGridView, &PageGridView::activeImageAreaChanged, m_ui->graduatedFilterWidget,
          &GraduatedFilterWidget::activeImageAreaChanged);
  if (area != nullptr)
    connect(area, &ImageArea::zoomChanged, this, &MainWindow::activeImageAreaZoomChanged);
  connect(m_ui->zoomSlider, &QSlider::valueChanged, this, [this](int percent) {
    if (ImageArea *current = currentArea())
      current->setZoom(float(percent / (m_devicePixelRatio * 100.0)));
  });
  connect(m_ui->faceSelectionWidget, &FaceSelectionWidget::faceSelected, this, [this](const QRect &face) {
    ImageArea *current = currentArea();
    if (current == nullptr)
      return;
    const QRect region(std::max(0, face.x() - face.width() / 2), std::max(0, face.y() - face.height() / 2),
                       2 * face.width(), 2 * face.height());
    current->setShownRegion(current->regionLimitedToMaxZoom(region));
  });
}
