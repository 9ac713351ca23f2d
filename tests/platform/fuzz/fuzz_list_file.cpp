// Feeds arbitrary bytes as a host's list file: the parser reads every UTF-8 input and refuses only bytes
// that are not text, and no path it hands on holds a control character.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "hostedition/filelistparser.h"
#include "tests/platform/fuzz/fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzzTempFile("list.txt");
  if (!writeFuzzInput(path, data, size))
    return 0;
  FileListParser parser(QString::fromStdString(path));
  if (!parser.parse()) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    if (utf8 || parser.error() != QStringLiteral("not a text file"))
      std::abort();
    return 0;
  }
  for (const QString &file : parser.files())
    for (const QChar c : file)
      if (c.category() == QChar::Other_Control)
        std::abort();
  const float quality = parser.quality();
  if (!(quality == 0.0f || (quality >= 0.1f && quality <= 1.0f)))
    std::abort();
  return 0;
}
