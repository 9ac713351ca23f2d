/*
 * Turns file-open events into a signal and still passes every event on to the base class.
 */
#include "singleinstance/application/vtlapplication.h"

#include <QFileOpenEvent>

VTLApplication::VTLApplication(int &argc, char **argv) : SingleApplication(argc, argv, true, User, 1000) {}

bool VTLApplication::event(QEvent *event) {
  if (event->type() == QEvent::FileOpen)
    emit requestOpenFile(static_cast<QFileOpenEvent *>(event)->file());
  return SingleApplication::event(event);
}
