/*
 * Initialises two compiled-in Qt resource collections on the first call; later calls do nothing.
 */
#include "views/viewresources.h"

#include <QtGlobal>

static void registerViewResources() {
  Q_INIT_RESOURCE(views);
  Q_INIT_RESOURCE(browsing);
}

void ensureViewResources() {
  static const bool registered = [] {
    registerViewResources();
    return true;
  }();
  Q_UNUSED(registered)
}
