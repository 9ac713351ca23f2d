/*
 * Makes a small JPEG with known content and tags, and reads back its pixels, EXIF and raw bytes so
 * that a test can compare a photo before and after a correction.
 */
#pragma once

#include <cstdlib>
#include <string>

#include <exiv2/exiv2.hpp>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

// A dull, underexposed scene with a dim red block in its top-left corner, saved as JPEG with EXIF.
inline bool writeHostPhoto(const QString &path, int orientation = 1) {
  QImage image(320, 200, QImage::Format_RGB32);
  // Red runs from 90 to 109 and green from 95 to 107, leaving a narrow tonal range.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(90 + x / 16, 95 + y / 16, 100));
  // The temporary painter is destroyed at the end of this statement, which finishes the painting
  // before the image is saved.
  QPainter(&image).fillRect(0, 0, 60, 40, QColor(150, 20, 20));
  if (!image.save(path, "JPEG", 95))
    return false;
  // Tags go in after the save, which writes the file anew.
  auto file = Exiv2::ImageFactory::open(path.toStdString());
  file->readMetadata();
  file->exifData()["Exif.Image.Make"] = "TestCam";
  file->exifData()["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
  file->writeMetadata();
  return true;
}

inline std::string exifMake(const QString &path) {
  auto file = Exiv2::ImageFactory::open(path.toStdString());
  file->readMetadata();
  const auto it = file->exifData().findKey(Exiv2::ExifKey("Exif.Image.Make"));
  return it == file->exifData().end() ? std::string() : it->toString();
}

// The picture as a viewer shows it, its stored orientation applied.
inline QImage shownPicture(const QString &path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Averages the absolute difference per channel: 6 in red alone at every pixel gives 2.0. Both
// pictures must have the same, non-zero size.
inline double meanDifference(const QImage &a, const QImage &b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

inline QByteArray fileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
