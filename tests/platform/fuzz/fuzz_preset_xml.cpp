// Feeds arbitrary bytes as a ".preset" file: the reader takes what it can, and what it took is written
// back and read again without a crash.
#include <cstddef>
#include <cstdint>

#include <QGuiApplication>
#include <QString>

#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"
#include "tests/platform/fuzz/fuzztempfile.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  // Icons are drawn with Qt Gui; its application object lives for the whole run.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication *app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzzTempFile("fuzz.preset");
  if (!writeFuzzInput(path, data, size))
    return 0;
  PresetFile file(QString::fromStdString(path), 0, true);
  for (const QSharedPointer<Preset> &preset : file.presets())
    preset->icon();
  const QByteArray again = file.toXml();
  qDeleteAll(file.groups());
  if (writeFuzzInput(path, reinterpret_cast<const std::uint8_t *>(again.constData()),
                     static_cast<std::size_t>(again.size()))) {
    PresetFile reread(QString::fromStdString(path), 0, false);
    qDeleteAll(reread.groups());
  }
  return 0;
}
