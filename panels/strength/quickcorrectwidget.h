#pragma once

#include "panels/base/detectedexposure.h"
#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "views/quickcorrectaction.h"
#include "widgets/vtlparamsfill.h"

class QAction;

namespace Ui {
class QuickCorrectWidget;
}

// Five value buttons (strength, exposure, red, green, blue) that report clicks to the owner, and four
// command buttons that trigger the owner's sync, copy, paste and skip actions.
class QuickCorrectWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit QuickCorrectWidget(QWidget *parent = nullptr);
  ~QuickCorrectWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyDetection(const QVTLParams *params, const VTLDetector *detector) override;

  // Shows one value with signals blocked; the exposure is held to -100..150.
  void setQuickCorrectValue(int type, int value);
  void setActions(QAction *sync, QAction *copy, QAction *paste, QAction *skip);

signals:
  void changed(bool moving);
  void skip();
  void quickCorrectChanged(QuickCorrectAction action, Qt::MouseButton buttonClicked,
                           Qt::KeyboardModifiers modifiersHeld);

private slots:
  void on_quickCorrectionsRadioButton_toggled(bool checked);
  void on_helpButton_clicked();
  void on_syncButton_clicked();
  void on_copyButton_clicked();
  void on_pasteButton_clicked();
  void on_skipButton_clicked();

private:
  void showExposure(int value);

  Ui::QuickCorrectWidget *m_ui;
  DetectedExposure m_detectedExposure;
  FieldBindings m_bindings;
  QAction *m_sync = nullptr;
  QAction *m_copy = nullptr;
  QAction *m_paste = nullptr;
  QAction *m_skip = nullptr;
};
