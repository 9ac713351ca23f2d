#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest/qtestspontaneevent.h>

#include "model/qvtlparams.h"
#include "widgets/sliderwrapper.h"

// Plays the main window for one parameter panel: on every change it lets the panel fill a copy of
// the photo's parameters, keeps the copy and loads the panel from it again.
template <typename Panel> class PanelOwner {
public:
  PanelOwner(Panel *panel, const QVTLParams &initial) : params(initial), m_panel(panel) {
    QObject::connect(panel, &Panel::changed, panel, [this](bool moving) {
      QVTLParams copy = params;
      m_panel->fillParams(&copy);
      params = copy;
      moves.append(moving);
      m_panel->loadParams(&params);
    });
    panel->loadParams(&params);
  }

  QVTLParams params;
  QList<bool> moves;

private:
  Panel *m_panel;
};

// Drags a slider's handle by a few pixels, as a mouse does.
inline void dragHandle(SliderWrapper *slider, int dx = 20) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  const QPoint at =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
  const QPoint to = at + QPoint(dx, 0);
  QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(slider, &press);
  QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(slider, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, slider->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(slider, &release);
}

// Moves a slider's handle to a value as a drag does: the slider reports every step as moving.
inline void moveHandleTo(SliderWrapper *slider, int value) {
  slider->setSliderDown(true);
  slider->setSliderPosition(value);
  slider->setSliderDown(false);
}

// A release that the control groups take for a user's click.
inline void releaseOn(QWidget *widget) {
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&release);
  QApplication::sendEvent(widget, &release);
}
