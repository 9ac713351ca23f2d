#pragma once

#include "panels/base/detectedexposure.h"
#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class QAction;

namespace Ui {
class ToneWidget;
}

// The tone correction of the whole photo: exposure (manual, or Low, Med or High automatic with face
// aware exposure), black point, depth, skin and depth bias and light diffusion, in parameter block 0.
class ToneWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit ToneWidget(QWidget *parent = nullptr);
  ~ToneWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyDetection(const QVTLParams *params, const VTLDetector *detector) override;
  void applyAutoCollapse() override;

  QAction *expandAction() const { return m_expandAction; }

signals:
  void changed(bool moving);

private slots:
  // A strength set by hand: the automatic strength selection stops until a level is clicked.
  void doDisableBASS();
  void helpButtonClicked();
  void groupRadioButtonToggled(bool b);

private:
  void showExposure(int value);

  Ui::ToneWidget *m_ui;
  QAction *m_expandAction = nullptr;
  bool m_exposureModeClicked = false;
  bool m_manualStrength = false;
  int m_shownExposure = -1;
  DetectedExposure m_detectedExposure;
  FieldBindings m_bindings;
};
