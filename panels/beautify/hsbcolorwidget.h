#pragma once

#include <QColor>
#include <QWidget>

namespace Ui {
class HsbColorWidget;
}

// Hue, saturation and brightness sliders with spin boxes that build an opaque colour and announce it
// while the user drags; a value typed into a spin box announces it too.
class HsbColorWidget : public QWidget {
  Q_OBJECT

public:
  explicit HsbColorWidget(QWidget *parent = nullptr);
  ~HsbColorWidget() override;

  QColor currentColor() const { return m_currentColor; }

signals:
  void currentColorChanged(const QColor &color, bool moving);

public slots:
  // Shows a colour without announcing it; the colour already shown leaves the sliders where they are.
  void setCurrentColor(const QColor &color);

private:
  void rebuild(bool moving);

  QColor m_currentColor;
  Ui::HsbColorWidget *m_ui;
};
