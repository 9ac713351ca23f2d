#pragma once

#include <QDoubleSpinBox>

// A decimal spin box that reports every change as moving.
class DoubleSpinBoxWrapper : public QDoubleSpinBox {
  Q_OBJECT

public:
  explicit DoubleSpinBoxWrapper(QWidget *parent = nullptr);

protected:
  bool event(QEvent *event) override;

signals:
  void valueChanged(double value, bool moving);
};
