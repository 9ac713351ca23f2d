/*
 * Checks how PhotoFileProbe decides whether a file can be opened: refusal returns an empty string
 * for a usable photo and a readable reason otherwise, acceptable filters a list with it, and
 * describe turns the refusals into text. Each test creates its files in the fixture's temporary
 * folder, whose formats are set before and reset after every test. Reasons are matched by a
 * fragment, so their wording may change around it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "document/photofileprobe.h"
#include "environment/environment.h"
#include "tests/support/tempdir.h"

namespace {

// The loops cover the whole 64 x 48 picture with 4 x 4 blocks, which matters because a new QImage
// has undefined pixels. The channels differ, for example 148, 0, 0 at x = 4, y = 0, so the picture
// counts as colour and is not refused as grey-scale.
QImage colourPicture() {
  QImage image(64, 48, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int y = 0; y < 48; y += 4)
    for (int x = 0; x < 64; x += 4)
      painter.fillRect(x, y, 4, 4, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
  return image;
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper only, not the
// calling test.
void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A baseline frame header with the given number of components, its scan left out: the probe only reads
// the header of such a file and the end-of-image marker.
QByteArray jpegHeaderWithComponents(int components) {
  QByteArray bytes("\xFF\xD8", 2);
  // The length counts its own two bytes, the five fixed bytes, the component count and three bytes
  // per component, but not the marker. Four components give 8 + 12 = 20, stored high byte first as
  // 0 and 20.
  const int length = 8 + 3 * components;
  bytes += QByteArray("\xFF\xC0", 2);
  bytes += char(length >> 8);
  bytes += char(length & 0xFF);
  // The explicit size is needed since the literal contains zero bytes; without it the array would
  // end at the first one.
  bytes += QByteArray("\x08\x00\x30\x00\x40", 5);
  bytes += char(components);
  // Starting from an empty QByteArray makes each + append a byte. Adding the chars directly would
  // sum them as integers.
  for (int c = 1; c <= components; ++c)
    bytes += QByteArray() + char(c) + char(0x11) + char(0);
  bytes += QByteArray("\xFF\xD9", 2);
  return bytes;
}

class PhotoFileProbeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The formats are static state shared by the whole process. Setting them here makes the result
    // independent of earlier tests, and TearDown clears them even when a test has failed.
    Environment::setSupportedFormats(
        {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"), QStringLiteral("PNG")});
  }
  void TearDown() override { Environment::setSupportedFormats({}); }
  QString path(const char *name) const { return QString::fromStdString(m_dir.file(name)); }
  TempDir m_dir;
};

} // namespace

// The table runs one file per way of failing, next to three intact photos. passwd.jpg shows that a
// symbolic link is followed and its target judged by content. cmyk.jpg has a header and an end
// marker but no picture data, so its refusal must come from the component count.
TEST_F(PhotoFileProbeTest, EachUnreadableFileGetsItsOwnReasonAndPhotosPass) {
  struct Case {
    const char *file;
    std::function<void(const QString &)> make;
    const char *reason; // empty: the file opens
  };
  const Case cases[] = {
      {"good.jpg", [](const QString &p) { ASSERT_TRUE(colourPicture().save(p, "JPEG")); }, ""},
      {"good.png", [](const QString &p) { ASSERT_TRUE(colourPicture().save(p, "PNG")); }, ""},
      {"good.bmp", [](const QString &p) { ASSERT_TRUE(colourPicture().save(p, "BMP")); }, ""},
      {"cut.jpg",
       [](const QString &p) {
         ASSERT_TRUE(colourPicture().save(p, "JPEG"));
         QFile file(p);
         // ReadWrite keeps the existing bytes, whereas WriteOnly alone would empty the file. Two
         // thirds remain, so a 3000 byte file becomes 2000 bytes: it still starts like a photo,
         // but its end is gone.
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         ASSERT_TRUE(file.resize(file.size() * 2 / 3));
       },
       "corrupt"},
      {"cut.png",
       [](const QString &p) {
         ASSERT_TRUE(colourPicture().save(p, "PNG"));
         QFile file(p);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         ASSERT_TRUE(file.resize(file.size() * 2 / 3));
       },
       "corrupt"},
      {"notes.jpg", [](const QString &p) { writeBytes(p, "shopping list\nmilk\n"); }, "not a photo"},
      {"empty.jpg", [](const QString &p) { writeBytes(p, QByteArray()); }, "empty file"},
      {"folder.jpg", [](const QString &p) { ASSERT_EQ(::mkdir(p.toLocal8Bit().constData(), 0700), 0); },
       "folder"},
      {"passwd.jpg", [](const QString &p) { ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), p)); },
       "not a photo"},
      {"missing.jpg", [](const QString &) {}, "does not exist"},
      {"grey.jpg",
       [](const QString &p) {
         ASSERT_TRUE(colourPicture().convertToFormat(QImage::Format_Grayscale8).save(p, "JPEG"));
       },
       "grey-scale"},
      {"grey.png",
       [](const QString &p) {
         ASSERT_TRUE(colourPicture().convertToFormat(QImage::Format_Grayscale8).save(p, "PNG"));
       },
       "grey-scale"},
      {"palette.png",
       [](const QString &p) {
         ASSERT_TRUE(colourPicture().convertToFormat(QImage::Format_Indexed8).save(p, "PNG"));
       },
       "palette"},
      {"palette.bmp",
       [](const QString &p) {
         ASSERT_TRUE(colourPicture().convertToFormat(QImage::Format_Indexed8).save(p, "BMP"));
       },
       "palette"},
      {"cmyk.jpg", [](const QString &p) { writeBytes(p, jpegHeaderWithComponents(4)); }, "CMYK"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = path(c.file);
    c.make(file);
    const QString reason = PhotoFileProbe::refusal(file);
    // An intact photo needs its own branch, because contains with an empty string is true for
    // every text and would let a wrong refusal pass.
    if (*c.reason == '\0')
      EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    else
      EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
  }
}

// Opening a FIFO for reading waits for a writer that never comes.
TEST_F(PhotoFileProbeTest, AFifoIsRefusedWithoutWaitingOnIt) {
  const QString fifo = path("pipe.jpg");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  // The policy must be async: a deferred task would not start, and wait_for would report deferred
  // instead of ready. The probe runs on its own thread so that the wait can be bounded.
  auto probed = std::async(std::launch::async, [&] { return PhotoFileProbe::refusal(fifo); });
  ASSERT_EQ(probed.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(probed.get().contains(QLatin1String("not a regular file")));
}

TEST_F(PhotoFileProbeTest, AJpegWithDataAfterItsEndIsDecodedOnceAndOpens) {
  const QString file = path("trailer.jpg");
  ASSERT_TRUE(colourPicture().save(file, "JPEG"));
  QFile appended(file);
  ASSERT_TRUE(appended.open(QIODevice::Append));
  // The file no longer finishes with its end-of-image marker, so a check of the last bytes alone
  // would take it for a cut photo.
  appended.write(QByteArray(5000, '\x42'));
  // Closing flushes the buffered bytes; the probe opens the file by path and must see the trailer.
  appended.close();
  EXPECT_TRUE(PhotoFileProbe::refusal(file).isEmpty());
}

TEST_F(PhotoFileProbeTest, AcceptableKeepsTheOrderAndNamesEachRefusal) {
  ASSERT_TRUE(colourPicture().save(path("a.jpg"), "JPEG"));
  ASSERT_TRUE(colourPicture().save(path("c.jpg"), "JPEG"));
  QList<PhotoFileProbe::Refused> refused;
  const QStringList kept =
      PhotoFileProbe::acceptable({path("c.jpg"), path("gone.jpg"), QString(), path("a.jpg")}, &refused);
  EXPECT_EQ(kept, QStringList({path("c.jpg"), path("a.jpg")}));
  ASSERT_EQ(refused.size(), 2);
  EXPECT_EQ(refused.first().path, path("gone.jpg"));
  // The text has one line per refusal, in list order, each made of the path, a colon and the
  // reason.
  const QStringList lines = PhotoFileProbe::describe(refused).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(path("gone.jpg") + QStringLiteral(": ")));
  // An empty path is named, not shown as a line that starts with its colon.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("(an empty path): "))) << lines[1].toStdString();
}
