#include "panels/raw/rawresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerRawResources() {
  Q_INIT_RESOURCE(raw);
}

void ensureRawResources() {
  static const bool registered = [] {
    registerRawResources();
    return true;
  }();
  Q_UNUSED(registered)
}
