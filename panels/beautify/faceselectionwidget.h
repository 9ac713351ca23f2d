#pragma once

#include <QRect>

#include "panels/base/generictoolwidget.h"

class SFBFacesModel;

class FaceSelectionWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit FaceSelectionWidget(QWidget *parent = nullptr);

  void setModel(SFBFacesModel *model) { m_model = model; }
  SFBFacesModel *model() const { return m_model; }
  void setFaceListEnabled(bool enabled) { m_faceListEnabled = enabled; }
  // Busy disables the manual-face buttons.
  void setBusy(bool busy) { m_busy = busy; }

signals:
  // The chosen face in image pixels.
  void faceSelected(QRect faceRect);

private:
  SFBFacesModel *m_model = nullptr;
  bool m_faceListEnabled = true;
  bool m_busy = false;
};
