#pragma once

#include <QSize>

#include "model/document/cropsettings.h"
#include "panels/base/generictoolwidget.h"

class GlobalOperationsManager;
class ImageArea;

class CropWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit CropWidget(QWidget *parent = nullptr);

  // Crop mode pushes its own apply/cancel handler on this manager.
  void setGlobalOperationsManager(GlobalOperationsManager *manager) { m_operations = manager; }
  GlobalOperationsManager *globalOperationsManager() const { return m_operations; }
  // The host of the crop overlay; null removes the overlay.
  void setImageArea(ImageArea *area) { m_imageArea = area; }
  ImageArea *imageArea() const { return m_imageArea; }
  void setCropSettings(const CropSettings &settings) { m_settings = settings; }
  CropSettings cropSettings() const { return m_settings; }
  void imageChanged(const QSize &fullResSize, const CropSettings &settings);

public slots:
  void imageWillChange() {}

signals:
  void requestSettingsChange(const CropSettings &settings, bool userTriggered);
  void requestCropModeChange(bool enabled, bool userTriggered);

private:
  GlobalOperationsManager *m_operations = nullptr;
  ImageArea *m_imageArea = nullptr;
  CropSettings m_settings;
  QSize m_fullResSize;
};
