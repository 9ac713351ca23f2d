/*
 * Gets a photo view's interface from a QObject; qt_metacast returns the pointer already adjusted.
 */
#include "views/abstractimagearea.h"

#include <QObject>

AbstractImageArea *imageAreaInterface(QObject *object) {
  if (object == nullptr)
    return nullptr;
  return static_cast<AbstractImageArea *>(object->qt_metacast("AbstractImageArea"));
}
