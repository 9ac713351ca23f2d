/*
 * A static initialiser registers the embedded overlays resource on the first call only.
 */
#include "views/overlays/overlayresources.h"

#include <QtGlobal>

static void registerOverlayResources() {
  Q_INIT_RESOURCE(overlays);
}

void ensureOverlayResources() {
  static const bool registered = [] {
    registerOverlayResources();
    return true;
  }();
  Q_UNUSED(registered)
}
