#pragma once

#include <QSpinBox>

// A spin box that reports every change as moving, and whose setValue slot never notifies.
class SpinBoxWrapper : public QSpinBox {
  Q_OBJECT

public:
  explicit SpinBoxWrapper(QWidget *parent = nullptr);

public slots:
  // Same signature as the base slot, so that the forms' pairings reach this silent one.
  void setValue(int value);

protected:
  bool event(QEvent *event) override;

signals:
  void valueChanged(int value, bool moving);
};
