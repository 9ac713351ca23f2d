#pragma once

#include <QByteArray>
#include <QString>

// One icon record of a preset: "svg" holds an SVG document, "builtIn" the UTF-8 path of one of the
// application's icon resources; other formats are kept and written back but never drawn.
struct PresetIcon {
  QString format;
  QByteArray data;

  bool operator==(const PresetIcon &other) const { return format == other.format && data == other.data; }
  bool operator!=(const PresetIcon &other) const { return !(*this == other); }
};
