#include "panels/beautify/beautifyresources.h"

#include <QtGlobal>

#include "panels/base/panelresources.h"

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerBeautifyResources() {
  Q_INIT_RESOURCE(beautify);
}

void ensureBeautifyResources() {
  ensurePanelResources();
  static const bool registered = [] {
    registerBeautifyResources();
    return true;
  }();
  Q_UNUSED(registered)
}
