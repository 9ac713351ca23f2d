#pragma once

#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class QAction;

namespace Ui {
class SkinWidget;
}

// Skin smoothing with its area and type, blemish, infrared and shine removal, in parameter block 0.
class SkinWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit SkinWidget(QWidget *parent = nullptr);
  ~SkinWidget() override;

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
  Ui::SkinWidget *m_ui;
  QAction *m_expandAction = nullptr;
};
