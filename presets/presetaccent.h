#pragma once

#include <QColor>

// The colour in which a preset icon is drawn when it is shown checked or selected.
inline QColor presetAccentColour() {
  return QColor(70, 210, 242);
}
