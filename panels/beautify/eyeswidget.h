#pragma once

#include "panels/base/generictoolwidget.h"

class EyesWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit EyesWidget(QWidget *parent = nullptr);

signals:
  void changed(bool moving);
};
