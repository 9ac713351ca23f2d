#pragma once

#include "panels/beautify/colorsamplerwidget.h"

// The five named foundation colours in one column.
class FoundationWidget : public ColorSamplerWidget {
  Q_OBJECT

public:
  explicit FoundationWidget(QWidget *parent = nullptr);
};
