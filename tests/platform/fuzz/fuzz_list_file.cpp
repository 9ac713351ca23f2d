// Feeds arbitrary bytes as a host's list file: the parser reads every input, and no path it hands on
// holds a control character.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "hostedition/filelistparser.h"
#include "tests/platform/fuzz/fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzzTempFile("list.txt");
  if (!writeFuzzInput(path, data, size))
    return 0;
  FileListParser parser(QString::fromStdString(path));
  if (!parser.parse())
    std::abort();
  for (const QString &file : parser.files())
    for (const QChar c : file)
      if (c.category() == QChar::Other_Control)
        std::abort();
  const float quality = parser.quality();
  if (!(quality == 0.0f || (quality >= 0.1f && quality <= 1.0f)))
    std::abort();
  return 0;
}
