#pragma once

#include <QLineEdit>

class QKeyEvent;

// A line edit that also reports the keypad Enter key, on its release, as accepted().
class AcceptableLineEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit AcceptableLineEdit(QWidget *parent = nullptr);

signals:
  void accepted();

protected:
  void keyReleaseEvent(QKeyEvent *event) override;
};
