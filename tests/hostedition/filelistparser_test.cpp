/*
 * Writes photo lists to a temporary folder byte for byte, parses them and compares the preset,
 * quality and paths read. The second line gives the preset, the fourth the quality, and paths
 * start at the fifth.
 */
#include <gtest/gtest.h>

#include <QTextCodec>

#include "hostedition/filelistparser.h"
#include "tests/support/tempdir.h"

namespace {

struct ListCase {
  const char *label;
  QByteArray bytes;
  QString preset;
  float quality;
  QStringList files;
};

// The bytes FF FE announce little-endian order. The code units are copied as they lie in memory,
// two bytes each, so the mark holds on a little-endian machine.
QByteArray utf16le(const QString &text) {
  QByteArray out("\xff\xfe", 2);
  out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  return out;
}

const QString kEte = QString::fromUtf8("/photos/\xc3\xa9t\xc3\xa9.jpg");

} // namespace

TEST(FileListParser, ReadsPresetQualityAndPathsWhateverTheLineEndsAndEncoding) {
  const QString lf = "x\nIntelligent Auto\ny\n0.9\n/a.jpg\n" + kEte + "\n";
  // Numbers outside the accepted range become 0.93, whereas text that is no number, "nan"
  // included, becomes 0. The control character case passes its length, 38, because a plain literal
  // would end at the embedded NUL.
  const ListCase cases[] = {
      {"LF", lf.toUtf8(), "Intelligent Auto", 0.9f, {"/a.jpg", kEte}},
      {"CRLF", QString(lf).replace("\n", "\r\n").toUtf8(), "Intelligent Auto", 0.9f, {"/a.jpg", kEte}},
      {"UTF-8 BOM", QByteArray("\xef\xbb\xbf") + lf.toUtf8(), "Intelligent Auto", 0.9f, {"/a.jpg", kEte}},
      {"UTF-16 BOM", utf16le(lf), "Intelligent Auto", 0.9f, {"/a.jpg", kEte}},
      {"no final line end", "x\nP\ny\n0.5\n/a.jpg", "P", 0.5f, {"/a.jpg"}},
      {"empty line between paths", "x\nP\ny\n0.5\n/a.jpg\n\n/b.jpg\n", "P", 0.5f, {"/a.jpg", "", "/b.jpg"}},
      {"blanks kept in the name", "x\n  P \ny\nabc\n", "  P ", 0.0f, {}},
      {"four lines only", "x\nP\ny\n0.7\n", "P", 0.7f, {}},
      {"empty file", "", "", 0.0f, {}},
      {"quality out of range", "x\nP\ny\n9090\n", "P", 0.93f, {}},
      {"negative quality", "x\nP\ny\n-5\n", "P", 0.93f, {}},
      {"infinite quality", "x\nP\ny\ninf\n", "P", 0.93f, {}},
      {"quality not a number", "x\nP\ny\nnan\n", "P", 0.0f, {}},
      {"lowest quality", "x\nP\ny\n0.1\n", "P", 0.1f, {}},
      {"paths with control characters",
       QByteArray("x\nP\ny\n1\n/a.jpg\n/b\0.jpg\n/c\x01.jpg\n/d.jpg\n", 38),
       "P",
       1.0f,
       {"/a.jpg", "/d.jpg"}},
  };
  TempDir dir;
  // The same file is rewritten for each case, and the label tells which one failed.
  for (const ListCase &c : cases) {
    const std::string path = dir.file("list.txt");
    ASSERT_TRUE(writeFileBytes(path, std::vector<unsigned char>(c.bytes.begin(), c.bytes.end())));
    FileListParser parser(QString::fromStdString(path));
    ASSERT_TRUE(parser.parse()) << c.label;
    EXPECT_EQ(parser.presetName(), c.preset) << c.label;
    EXPECT_FLOAT_EQ(parser.quality(), c.quality) << c.label;
    EXPECT_EQ(parser.files(), c.files) << c.label;
  }
}

// An unreadable list leaves quality at 1.0, unlike an empty file, which parses and yields 0.
TEST(FileListParser, AFileThatCannotBeOpenedFailsAndLeavesTheDefaults) {
  TempDir dir;
  FileListParser parser(QString::fromStdString(dir.file("missing.txt")));
  EXPECT_FALSE(parser.parse());
  EXPECT_FLOAT_EQ(parser.quality(), 1.0f);
  EXPECT_TRUE(parser.files().isEmpty());
  FileListParser folder(QString::fromStdString(dir.path().string()));
  EXPECT_FALSE(folder.parse());
}
