#pragma once

#include <QWidget>

namespace Ui {
class FloatingWidget;
}

// The floating strength sliders shown over the photo while the right tool bar is hidden: overall
// strength and, while the photo has an output look, look strength.
class FloatingWidget : public QWidget {
  Q_OBJECT

public:
  explicit FloatingWidget(QWidget *parent = nullptr);
  ~FloatingWidget() override;

  void setUberStrength(int value);
  void setLooksStrength(int value);
  // The value a double-click gives the look slider.
  void setLooksDefaultStrength(int value);
  // 88 pixels high with the look row, 44 without.
  void setLooksStrengthVisible(bool visible);
  int uberStrength() const;

signals:
  void uberChanged(int value, bool moving);
  void looksChanged(int value, bool moving);

private:
  Ui::FloatingWidget *m_ui;
};
