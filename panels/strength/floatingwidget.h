#pragma once

#include <QWidget>

class QSlider;

// The floating strength sliders shown over the photo while the right tool bar is hidden: overall
// strength and look strength.
class FloatingWidget : public QWidget {
  Q_OBJECT

public:
  explicit FloatingWidget(QWidget *parent);

  // The value a double-click gives the look slider.
  void setLooksDefaultStrength(int value) { m_looksDefault = value; }
  int looksDefaultStrength() const { return m_looksDefault; }
  void setUberStrength(int value);
  void setLooksStrength(int value);
  void setLooksStrengthVisible(bool visible);
  int uberStrength() const;

signals:
  void uberChanged(int value, bool moving);
  void looksChanged(int value, bool moving);

private:
  QSlider *m_uberSlider = nullptr;
  QSlider *m_looksSlider = nullptr;
  int m_looksDefault = 100;
};
