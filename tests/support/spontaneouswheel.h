#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// One wheel step down over the middle of a widget as the window system delivers it, so that Qt's
// focus-by-wheel rule applies.
inline void spontaneousWheel(QWidget *widget) {
  const QPoint pos(widget->width() / 2, widget->height() / 2);
  QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  // sendEvent would clear the spontaneous mark.
  qApp->notify(widget, &wheel);
}
