#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

#include "document/cropsettings.h"
#include "document/imagetransform.h"
#include "panels/base/generictoolwidget.h"
#include "panels/base/globaloperationsmanager.h"

class CropOverlay;
class ImageArea;
class QAction;

namespace Ui {
class CropWidget;
}

// Crops, turns and mirrors the current photo. Crop mode lays a crop overlay over the host image area
// and takes the window's apply and cancel commands while it runs; every change goes to the owner
// through requestSettingsChange.
class CropWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit CropWidget(QWidget *parent = nullptr);
  ~CropWidget() override;

  // Ratio width / height for a combo entry; -1 for "Free Resize", "Custom" and unknown entries.
  static double aspectRatioForIndex(int index, QSizeF size);
  // The first entry whose ratio matches; 1 ("Free Resize") when none does.
  static int indexForAspectRatio(double ratio, QSizeF size);

  // Crop mode pushes its own apply/cancel handler on this manager.
  void setGlobalOperationsManager(GlobalOperationsManager *manager) { m_operations = manager; }
  GlobalOperationsManager *globalOperationsManager() const { return m_operations; }
  // The host of the crop overlay; null removes the overlay.
  void setImageArea(ImageArea *area);
  ImageArea *imageArea() const { return m_imageArea; }

  void setCropMode(bool enabled, bool userTriggered);
  CropSettings currentSettings() const;
  void applyAspectRatio(QSizeF displayedSize);
  void setOverlayStyle(int style);
  void remapCropRects(const QTransform &oldTransform);

  CropOverlay *overlay() const { return m_overlay; }
  const GlobalOperationHandler *operationHandler() const { return &m_handler; }
  QAction *rotateAction() const { return m_rotateAction; }
  QAction *horizontalFlipAction() const { return m_hFlipAction; }
  QAction *verticalFlipAction() const { return m_vFlipAction; }
  QAction *startCroppingAction() const { return m_startAction; }
  QAction *expandAction() const { return m_expandAction; }

signals:
  void requestSettingsChange(const CropSettings &newSettings, bool userTriggered = true);
  void requestCropModeChange(bool enabled, bool userTriggered);

public slots:
  void imageWillChange();
  void imageChanged(const QSize &fullResSize, const CropSettings &settings);
  void setCropSettings(const CropSettings &settings);

private slots:
  void on_cropModeCheckBox_toggled(bool checked);
  void on_aspectRatioComboBox_currentIndexChanged(int index);
  void on_applyCropButton_clicked();
  void on_resetCropButton_clicked();
  void on_startCroppingButton_clicked();
  void on_helpButton_clicked();

private:
  QSizeF displayedSize() const;
  void groupToggled(bool checked);
  void rotateQuarter();
  void reportTurned(const QTransform &oldTransform);

  Ui::CropWidget *m_ui;
  ImageArea *m_imageArea = nullptr;
  ImageTransform m_transform;
  CropOverlay *m_overlay = nullptr;
  QSize m_imageSize;
  QRectF m_cropRect;
  QRectF m_savedRect;
  bool m_rememberedCropMode = false;
  int m_overlayStyle = 1;
  GlobalOperationsManager *m_operations = nullptr;
  GlobalOperationHandler m_handler;
  QAction *m_rotateAction = nullptr;
  QAction *m_hFlipAction = nullptr;
  QAction *m_vFlipAction = nullptr;
  QAction *m_startAction = nullptr;
  QAction *m_expandAction = nullptr;
};
