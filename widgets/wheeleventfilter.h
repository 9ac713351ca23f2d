#pragma once

#include <QObject>

// Keeps the mouse wheel away from a widget without keyboard focus; the wheel goes on to its parents.
class WheelEventFilter : public QObject {
  Q_OBJECT

public:
  explicit WheelEventFilter(QObject *parent = nullptr);

  bool eventFilter(QObject *watched, QEvent *event) override;
};
