/*
 * Turns three slider positions into one opaque colour, and a given colour back into slider
 * positions. User input from sliders and spin boxes ends in rebuild, which stores the colour and
 * announces it; setCurrentColor goes the other way and also recolours two grooves.
 */
#include "panels/beautify/hsbcolorwidget.h"

#include <algorithm>
#include <utility>

#include "ui_hsbcolorwidget.h"

namespace {

// An invalid colour counts as opaque black, so the initial, unset colour compares equal to black.
QRgb valueOf(const QColor &color) {
  return color.isValid() ? color.rgba() : qRgba(0, 0, 0, 255);
}

} // namespace

HsbColorWidget::HsbColorWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::HsbColorWidget) {
  m_ui->setupUi(this);
  for (SliderWrapper *slider : {m_ui->hSlider, m_ui->sSlider, m_ui->bSlider})
    connect(slider, QOverload<int, bool>::of(&SliderWrapper::valueChanged), this,
            [this](int, bool moving) { rebuild(moving); });
  const std::pair<SpinBoxWrapper *, SliderWrapper *> typed[] = {
      {m_ui->hSpinBox, m_ui->hSlider}, {m_ui->sSpinBox, m_ui->sSlider}, {m_ui->bSpinBox, m_ui->bSlider}};
  // The slider is captured through an initialiser because C++17 does not let a lambda capture a
  // structured binding directly.
  for (const auto &[spin, slider] : typed)
    connect(spin, QOverload<int, bool>::of(&SpinBoxWrapper::valueChanged), this,
            [this, slider = slider](int value, bool) {
              // The form moves the slider only after this notice, so the colour is built from the value.
              slider->setValue(value);
              rebuild(false);
            });
}

HsbColorWidget::~HsbColorWidget() {
  delete m_ui;
}

void HsbColorWidget::rebuild(bool moving) {
  const QColor color =
      QColor::fromHsv(m_ui->hSlider->value(), m_ui->sSlider->value(), m_ui->bSlider->value(), 255);
  // Stored before the signal, so a listener that passes the same colour back to setCurrentColor is
  // stopped by its comparison.
  m_currentColor = color;
  emit currentColorChanged(color, moving);
}

void HsbColorWidget::setCurrentColor(const QColor &color) {
  if (valueOf(color) == valueOf(m_currentColor))
    return;
  m_currentColor = color;
  // Qt reports hue -1 for greys: QColor(128, 128, 128) shows as hue 0, saturation 0, brightness
  // 128.
  const int hue = std::max(0, color.hsvHue());
  const int saturation = color.hsvSaturation();
  const int brightness = color.value();
  m_ui->hSlider->setValue(hue);
  m_ui->hSpinBox->setValue(hue);
  m_ui->sSlider->setValue(saturation);
  m_ui->sSpinBox->setValue(saturation);
  m_ui->bSlider->setValue(brightness);
  m_ui->bSpinBox->setValue(brightness);
  // The saturation groove is drawn at the current hue and the hue groove at the current
  // saturation, both at a fixed brightness.
  m_ui->sSlider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal {background: qlineargradient(x1:0, "
                                              "y1:0, x2:1, y2:0, stop:0 hsv(%1, 0, 178), stop:1 hsv(%1, 255, "
                                              "178));}")
                                   .arg(hue));
  m_ui->hSlider->setStyleSheet(
      QStringLiteral("QSlider::groove:horizontal {background: qlineargradient(x1:0, "
                     "y1:0, x2:1, y2:0, stop:0 hsv(0, %1, 178), stop:0.5 hsv(180, %1, "
                     "178), stop:1 hsv(359, %1, 178));}")
          .arg(saturation));
}
