#include "panels/base/panelresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerPanelResources() {
  Q_INIT_RESOURCE(panels);
  Q_INIT_RESOURCE(presetviews);
}

void ensurePanelResources() {
  static const bool registered = [] {
    registerPanelResources();
    return true;
  }();
  Q_UNUSED(registered)
}
