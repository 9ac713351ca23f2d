#pragma once

#include "panels/beautify/beautypanel.h"

namespace Ui {
class SkinWidget;
}

// Skin smoothing with its area and type, blemish, infrared and shine removal, in parameter block 0.
class SkinWidget : public BeautyPanel {
  Q_OBJECT

public:
  explicit SkinWidget(QWidget *parent = nullptr);
  ~SkinWidget() override;

private:
  Ui::SkinWidget *m_ui;
};
