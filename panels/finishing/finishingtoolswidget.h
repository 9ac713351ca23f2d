#pragma once

#include "panels/base/generictoolwidget.h"

class FinishingToolsWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit FinishingToolsWidget(QWidget *parent = nullptr);

signals:
  void changed(bool moving);
};
