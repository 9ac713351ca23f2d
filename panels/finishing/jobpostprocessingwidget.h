#pragma once

#include "panels/base/generictoolwidget.h"

class JobPostprocessingWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit JobPostprocessingWidget(QWidget *parent = nullptr);
};
