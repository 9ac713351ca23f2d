#pragma once

#include "panels/base/generictoolwidget.h"

class ToneWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit ToneWidget(QWidget *parent = nullptr);

signals:
  void changed(bool moving);
};
