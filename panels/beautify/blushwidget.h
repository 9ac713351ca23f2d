#pragma once

#include "panels/beautify/colorsamplerwidget.h"

// Twelve unnamed blush colours in a wrapped grid.
class BlushWidget : public ColorSamplerWidget {
  Q_OBJECT

public:
  explicit BlushWidget(QWidget *parent = nullptr);
};
