#pragma once

#include <QSlider>
#include <QVariant>

// A slider that reports with every value whether a drag is still under way, restores its default on a
// double-click, and whose setValue slot never notifies.
class SliderWrapper : public QSlider {
  Q_OBJECT

public:
  explicit SliderWrapper(QWidget *parent = nullptr);

  void setDefaultValue(const QVariant &value) { m_defaultValue = value; }
  QVariant defaultValue() const { return m_defaultValue; }
  bool isMoving() const { return m_moving; }

public slots:
  // Same signature as the base slot, so that connections made by signature (the forms' pairings)
  // reach this silent one.
  void setValue(int value);

signals:
  void valueChanged(int value, bool moving);
  void sliderDoubleClicked();
  void slidingStopped();

protected:
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool m_moving = false;
  QVariant m_defaultValue;
};
