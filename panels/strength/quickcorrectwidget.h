#pragma once

#include "panels/base/generictoolwidget.h"

class QuickCorrectWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit QuickCorrectWidget(QWidget *parent = nullptr);

  // Shows one value with signals blocked (index 0 = strength).
  void setQuickCorrectValue(int index, int value);
  int quickCorrectValue(int index) const { return index == 0 ? m_strength : 0; }

signals:
  void changed(bool moving);

private:
  int m_strength = 100;
};
