#pragma once

#include "panels/base/generictoolwidget.h"

class SkinWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit SkinWidget(QWidget *parent = nullptr);

signals:
  void changed(bool moving);
};
