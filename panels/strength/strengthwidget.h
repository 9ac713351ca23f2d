#pragma once

#include "panels/base/generictoolwidget.h"

class QSlider;
class QSpinBox;

// The strength panel: one slider with its spin box, 0 to 200, 100 meaning as the preset.
class StrengthWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit StrengthWidget(QWidget *parent = nullptr);

  int value() const;

public slots:
  // With the panel's signals blocked.
  void setValue(int value);

signals:
  void valueChanged(int value, bool moving);
  void strengthReset();

private:
  QSlider *m_slider = nullptr;
  QSpinBox *m_spinBox = nullptr;
};
