#pragma once

#include "panels/base/generictoolwidget.h"

class FaceWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit FaceWidget(QWidget *parent = nullptr);

signals:
  void changed(bool moving);
};
