/*
 * Checks that QuickPreview::read delivers a JPEG upright, no larger than the requested side
 * length, together with the full size after turning. scene draws a picture with a recognisable
 * corner, jpegWithOrientation encodes it with an EXIF orientation, and meanDifference compares the
 * preview with the same picture turned and scaled by Qt. Files that are not complete JPEGs must
 * give a null picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include "document/quickpreview.h"

namespace {

// A photo with a bright block in its top-left corner, so that a picture turned the wrong way shows.
QImage scene(int width, int height) {
  // Red rises from 40 to just under 160 from left to right and green from 60 to just under 160
  // downwards, so a swapped or mirrored axis raises the difference over the whole picture and not
  // just in the corner.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(40 + 120 * x / width, 60 + 100 * y / height, 90));
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 4, height / 4, QColor(250, 240, 230));
  return image;
}

// The JPEG of the image with an EXIF block holding only the orientation tag.
QByteArray jpegWithOrientation(const QImage &image, int orientation) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  // Big-endian TIFF header, one IFD entry: tag 0x0112, type SHORT, count 1, the value.
  const char tiff[] = {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
                       0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, static_cast<char>(orientation),
                       0,    0,    0, 0,  0, 0, 0, 0};
  // The size 6 keeps both zero bytes after "Exif", which a plain C string would lose.
  QByteArray exif("Exif\0\0", 6);
  exif.append(tiff, sizeof tiff);
  QByteArray segment("\xFF\xE1", 2);
  // A JPEG segment length includes its own two bytes but not the marker: 6 + 28 bytes of EXIF plus
  // 2 make 36, written high byte first.
  const int length = exif.size() + 2;
  segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append(exif);
  // The segment goes directly behind the two-byte start-of-image marker, ahead of everything the
  // encoder wrote.
  return jpeg.left(2) + segment + jpeg.mid(2);
}

// Gives the mean absolute difference per channel, from 0 to 255; a difference of 6 in red alone
// counts as 2.0. The second image must be at least as large as the first, whose size sets the
// loops.
double meanDifference(const QImage &a, const QImage &b) {
  double sum = 0.0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// Width and height describe the stored pixels, while preview and full are the expected sizes after
// turning. So 2400 x 1600 with orientation 6 has the full size 1600 x 2400, and halving it to fit
// 1200 gives 800 x 1200. A 640 x 480 photo is not enlarged.
struct QuickCase {
  const char *name;
  int width;
  int height;
  int orientation;
  QSize preview;
  QSize full;
};

TEST(QuickPreviewTest, ReadsJpegsUprightAtThePreviewSize) {
  const QuickCase cases[] = {
      {"reduced by the decoder", 4800, 3200, 1, {1200, 800}, {4800, 3200}},
      {"turned by its orientation", 2400, 1600, 6, {800, 1200}, {1600, 2400}},
      {"mirrored and turned", 2400, 1600, 7, {800, 1200}, {1600, 2400}},
      {"smaller than the preview", 640, 480, 3, {640, 480}, {640, 480}},
  };
  QTemporaryDir dir;
  for (const QuickCase &row : cases) {
    SCOPED_TRACE(row.name);
    const QImage stored = scene(row.width, row.height);
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(jpegWithOrientation(stored, row.orientation));
    file.close();

    const QuickPreview quick = QuickPreview::read(path, 1200);
    ASSERT_FALSE(quick.picture.isNull());
    EXPECT_EQ(quick.picture.size(), row.preview);
    EXPECT_EQ(quick.fullSize, row.full);
    // Against the stored pixels turned upright by Qt's own transform and scaled smoothly.
    QTransform upright;
    // Orientation 1 leaves the transform as identity. For 7 the left factor applies first in Qt,
    // so the picture is mirrored left to right and then turned a quarter clockwise, which moves
    // the bright block to the bottom right.
    if (row.orientation == 3)
      upright.rotate(180);
    else if (row.orientation == 6)
      upright.rotate(90);
    else if (row.orientation == 7)
      upright = QTransform(-1, 0, 0, 1, 0, 0) * QTransform().rotate(90);
    const QImage expected =
        stored.transformed(upright).scaled(row.preview, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Some difference is normal, since the preview went through JPEG compression and possibly
    // another scaling method. The limit of 6 levels per channel leaves room for that.
    EXPECT_LT(meanDifference(quick.picture, expected), 6.0);
  }
}

TEST(QuickPreviewTest, OtherFilesGiveNoPicture) {
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("photo.png"));
  ASSERT_TRUE(scene(300, 200).save(png, "PNG"));
  const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The first 30 bytes end inside the EXIF segment, which reaches to byte 40, so the file begins
  // as a JPEG but contains no picture data.
  file.write(jpegWithOrientation(scene(300, 200), 1).left(30));
  file.close();
  for (const QString &path : {png, broken, dir.filePath(QStringLiteral("missing.jpg"))}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(QuickPreview::read(path, 1200).picture.isNull());
  }
}

} // namespace
