#pragma once

#include <QObject>

// Turns the space bar anywhere in the application into two signals, except where a text field, combo
// box, push or radio button has its own use for it.
class SpaceBarFilter : public QObject {
  Q_OBJECT

public:
  explicit SpaceBarFilter(QObject *parent = nullptr);
  ~SpaceBarFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;

signals:
  void spacePressed();
  void spaceReleased();
};
