// Writes the starting corpora of the fuzz targets other than the image reader's, one folder each under
// the folder given: cube, listfile, messages, presetxml, raw.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <QByteArray>
#include <QStringList>

#include "hostedition/start/hostmessages.h"
#include "singleinstance/messageframer.h"
#include "tests/platform/fixtures/raw_fixtures.h"

namespace fs = std::filesystem;

namespace {

// A failed open leaves the stream failed, so the write does nothing and the one test at the end
// covers both. Binary mode keeps the line ends exactly as the seeds spell them.
bool put(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Red changes fastest and blue slowest, the order of a ".cube" table. n must be at least 2, since
// n - 1 divides: 2 gives 8 lines, starting with 0 0 0 and then 1 0 0.
std::string identityGrid(int n) {
  std::string text;
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r)
        text += std::to_string(r / double(n - 1)) + " " + std::to_string(g / double(n - 1)) + " " +
                std::to_string(b / double(n - 1)) + "\n";
  return text;
}

// The message target takes its read size from the first byte, as 1 + byte % 64, so a chunk of 1
// has the frames read two bytes at a time and 7 has them read eight at a time.
std::string framed(const QList<QByteArray> &messages, char chunk) {
  QByteArray stream(1, chunk);
  for (const QByteArray &message : messages)
    stream += MessageFramer::frame(message);
  return stream.toStdString();
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path root(argv[1]);
  for (const char *folder : {"cube", "listfile", "messages", "presetxml", "raw"})
    fs::create_directories(root / folder);
  bool ok = put(root / "cube/standard.cube", "TITLE \"identity\"\nLUT_3D_SIZE 2\n" + identityGrid(2)) &&
            put(root / "cube/older.cube",
                "LUT_3D_SIZE 3\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n\n" + identityGrid(3)) &&
            put(root / "cube/comments.cube",
                "# look\nLUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 1\n# data\n" + identityGrid(2));
  // Between them these hold plain and CRLF line ends, UTF-8 letters in a path, a leading byte
  // order mark and an empty line.
  ok = ok && put(root / "listfile/two.txt", "x\nIntelligent Auto\ny\n0.9\n/photos/a.jpg\n/photos/b.jpg\n") &&
       put(root / "listfile/crlf.txt", "x\r\nPortrait\r\ny\r\n1\r\n/photos/\xc3\xa9t\xc3\xa9.jpg\r\n") &&
       put(root / "listfile/bom.txt", "\xef\xbb\xbfx\nP\ny\n0.5\n\n/c.tif\n");
  const QByteArray paths =
      HostMessages::joinPaths({QStringLiteral("/photos/a.jpg"), QStringLiteral("/b.tif")});
  ok = ok && put(root / "messages/quit", framed({HostMessages::quit}, 1)) &&
       put(root / "messages/paths", framed({paths, QByteArray("/photos/one.jpg")}, 7)) &&
       put(root / "messages/reply", framed({QByteArray("0"), QByteArray("255")}, 3));
  // Errors here end the run by exception, not through ok. Overwriting lets the program run again
  // over an existing corpus.
  for (const auto &entry : fs::directory_iterator(fs::path(VTL_SOURCE_DIR) / "resources/presets"))
    if (entry.path().extension() == ".preset")
      fs::copy_file(entry.path(), root / "presetxml" / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
  rawtest::DngSpec small;
  small.width = 32;
  small.height = 24;
  ok = ok && rawtest::writeDng((root / "raw/small.dng").string(), small);
  // Only the orientation differs from the first file; 6 is the EXIF value for a quarter turn.
  small.orientation = 6;
  ok = ok && rawtest::writeDng((root / "raw/turned.dng").string(), small);
  if (!ok) {
    std::fprintf(stderr, "cannot write the corpora into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
