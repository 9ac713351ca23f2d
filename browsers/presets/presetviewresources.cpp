#include "browsers/presets/presetviewresources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser requires.
static void initBundle() {
  Q_INIT_RESOURCE(presetviews);
}

void initPresetViewResources() {
  static const bool done = (initBundle(), true);
  Q_UNUSED(done);
}
