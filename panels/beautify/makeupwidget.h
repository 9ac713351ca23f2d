#pragma once

#include <QColor>

#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class QAction;

namespace Ui {
class MakeupWidget;
}

// Skin toning and blush, each with its strength and a colour from a swatch or a free pick, in parameter
// block 0.
class MakeupWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit MakeupWidget(QWidget *parent = nullptr);
  ~MakeupWidget() override;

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
  Ui::MakeupWidget *m_ui;
  // What the next fill writes; invalid (written as opaque black) until the first load or pick.
  QColor m_toningColor;
  QColor m_blushColor;
  QAction *m_expandAction = nullptr;
};
