#pragma once

#include <QColor>

#include "panels/beautify/beautypanel.h"

namespace Ui {
class MakeupWidget;
}

// Skin toning and blush, each with its strength and a colour from a swatch or a free pick, in parameter
// block 0.
class MakeupWidget : public BeautyPanel {
  Q_OBJECT

public:
  explicit MakeupWidget(QWidget *parent = nullptr);
  ~MakeupWidget() override;

private:
  void fillRest(VTLParams &block) override;
  void loadRest(const VTLParams &block) override;

  Ui::MakeupWidget *m_ui;
  // What the next fill writes; invalid (written as opaque black) until the first load or pick.
  QColor m_toningColor;
  QColor m_blushColor;
};
