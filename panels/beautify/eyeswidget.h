#pragma once

#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class QAction;

namespace Ui {
class EyesWidget;
}

// Automatic red-eye removal, eye enhancement, eye enlargement, dark circles and catchlights with their light
// shape, in parameter block 0.
class EyesWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit EyesWidget(QWidget *parent = nullptr);
  ~EyesWidget() override;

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
  Ui::EyesWidget *m_ui;
  QAction *m_expandAction = nullptr;
};
