#pragma once

#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class QAction;

namespace Ui {
class FaceWidget;
}

// Face contouring, teeth whitening and lip sharpening with its grain, in parameter block 0.
class FaceWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit FaceWidget(QWidget *parent = nullptr);
  ~FaceWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyAutoCollapse() override;

  QAction *expandAction() const { return m_expandAction; }

signals:
  void changed(bool moving);

private slots:
  void helpButtonClicked();
  void groupRadioButtonToggled(bool b);

private:
  Ui::FaceWidget *m_ui;
  QAction *m_expandAction = nullptr;
};
