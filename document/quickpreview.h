#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A first picture of a JPEG photo for the views while the platform loads and corrects it: decoded by
// libjpeg at a reduced DCT scale, so a 24-megapixel file takes a fraction of a full decode, turned
// upright by its orientation and scaled to the preview size the platform's own preview will have.
struct QuickPreview {
  // A null picture for anything but a readable JPEG.
  static QuickPreview read(const QString &path, int previewMax);
  // The largest of the decoder's reductions 1/1, 1/2, 1/4 and 1/8 that still leaves at least the
  // target's size, for a stored image of `stored` pixels.
  static int reductionFor(const QSize &stored, const QSize &target);

  QImage picture;
  // Of the upright photo.
  QSize fullSize;
};
