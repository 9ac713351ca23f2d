#pragma once

#include "panels/base/generictoolwidget.h"

class DetailsWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit DetailsWidget(QWidget *parent = nullptr);

signals:
  void changed(bool moving);
};
