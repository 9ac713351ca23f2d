#pragma once

#include <QComboBox>

class QPaintEvent;

// A combo box that draws its current text at the right.
class RightAlignedComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit RightAlignedComboBox(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};
