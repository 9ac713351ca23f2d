#pragma once

#include "panels/beautify/beautypanel.h"

namespace Ui {
class FaceWidget;
}

// Face contouring, teeth whitening and lip sharpening with its grain, in parameter block 0.
class FaceWidget : public BeautyPanel {
  Q_OBJECT

public:
  explicit FaceWidget(QWidget *parent = nullptr);
  ~FaceWidget() override;

private:
  Ui::FaceWidget *m_ui;
};
