#pragma once

#include <QPointF>
#include <QPointer>
#include <QPushButton>

#include "views/imagearea.h"

class GlobalOperationsManager;
class ImagePointSelectionModel;
struct GlobalOperationHandler;

// The button with which the user picks a point on the photo: a click shows the point marker and a cross
// pointer; a press or drag on the photo moves the point, the release (or the window's cancel) ends it.
class ImagePointSelectionWidget : public QPushButton {
  Q_OBJECT

public:
  explicit ImagePointSelectionWidget(QWidget *parent = nullptr);
  ~ImagePointSelectionWidget() override;

  void setImageArea(ImageArea *area) { m_imageArea = area; }
  void setGlobalOperationsManager(GlobalOperationsManager *manager);
  QPointF point() const;
  void setPoint(QPointF point);
  bool isPicking() const { return m_picking; }
  ImagePointSelectionModel *model() const { return m_model; }

public slots:
  void switchLayerVisibility();

signals:
  void selectedPointChanged(QPointF point, bool moving);

private:
  void pointSelected(QPointF point, bool moving);

  // Guarded: page rebuilds delete image areas.
  QPointer<ImageArea> m_imageArea;
  ImagePointSelectionModel *m_model = nullptr;
  bool m_picking = false;
  QPointer<GlobalOperationsManager> m_manager;
  GlobalOperationHandler *m_handler = nullptr;
};
