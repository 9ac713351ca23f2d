#pragma once

#include "panels/base/generictoolwidget.h"

class MakeupWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit MakeupWidget(QWidget *parent = nullptr);

signals:
  void changed(bool moving);
};
