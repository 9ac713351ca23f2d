#pragma once

#include "panels/beautify/beautypanel.h"

namespace Ui {
class EyesWidget;
}

// Automatic red-eye removal, eye enhancement, eye enlargement, dark circles and catchlights with their light
// shape, in parameter block 0.
class EyesWidget : public BeautyPanel {
  Q_OBJECT

public:
  explicit EyesWidget(QWidget *parent = nullptr);
  ~EyesWidget() override;

private:
  Ui::EyesWidget *m_ui;
};
