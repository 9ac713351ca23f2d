#include "app/mainwindow/mainwindow.h"

#include <algorithm>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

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

void MainWindow::keepFocusOffButtons() {
  // Space belongs to the photo (it shows the original); a push or radio button holding the focus would take
  // it and press itself again, so no such button of the window keeps the keyboard focus.
  const auto takesSpace = [](const QWidget *widget) {
    return qobject_cast<const QPushButton *>(widget) != nullptr ||
           qobject_cast<const QRadioButton *>(widget) != nullptr;
  };
  for (QWidget *widget : findChildren<QWidget *>())
    if (takesSpace(widget))
      widget->setFocusPolicy(Qt::NoFocus);
  // Buttons made later (tiles, swatches, dialogs embedded in panels) are caught when they take the focus.
  connect(qApp, &QApplication::focusChanged, this, [this, takesSpace](QWidget *old, QWidget *now) {
    if (now == nullptr || now->window() != this || !takesSpace(now))
      return;
    now->setFocusPolicy(Qt::NoFocus);
    QWidget *back = old != nullptr && old->window() == this && !takesSpace(old)
                        ? old
                        : static_cast<QWidget *>(m_ui->pageGridView);
    back->setFocus(Qt::OtherFocusReason);
  });
}
