/*
 * Tests each preview pixel once and writes a warning colour or full transparency into two
 * overlays. The source is first brought to 32 bits per pixel, so that its rows can be read as
 * QRgb.
 */
#include "views/clippingoverlays.h"

namespace {

constexpr QRgb kWhitesWarning = 0xFFFF0000u;
constexpr QRgb kWhitesOnRed = 0xFF00FFFFu;
constexpr QRgb kBlacksWarning = 0xFF0000FFu;
constexpr int kClipped = 254;

// A new image starts with undefined pixels, so the caller must write every one.
void prepare(QImage *overlay, const QSize &size) {
  if (overlay->size() != size || overlay->format() != QImage::Format_ARGB32_Premultiplied)
    *overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
}

} // namespace

bool isStronglyRed(QRgb colour) {
  const int r = qRed(colour);
  // Green and blue must each be under half of red: (200, 90, 90) passes, (200, 100, 90) does not,
  // since 200 < 200 fails.
  return r >= 160 && qGreen(colour) * 2 < r && qBlue(colour) * 2 < r;
}

void buildClippingOverlays(const QImage &source, QImage *whites, QImage *blacks) {
  if (source.isNull()) {
    *whites = QImage();
    *blacks = QImage();
    return;
  }
  // Premultiplied values are scaled down by alpha, which would hide clipped channels.
  const QImage pixels = source.depth() == 32 && source.format() != QImage::Format_ARGB32_Premultiplied
                            ? source
                            : source.convertToFormat(QImage::Format_ARGB32);
  prepare(whites, pixels.size());
  prepare(blacks, pixels.size());
  const int width = pixels.width();
  for (int y = 0; y < pixels.height(); ++y) {
    const auto *in = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
    auto *white = reinterpret_cast<QRgb *>(whites->scanLine(y));
    auto *black = reinterpret_cast<QRgb *>(blacks->scanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb p = in[x];
      const bool clipped = qRed(p) >= kClipped || qGreen(p) >= kClipped || qBlue(p) >= kClipped;
      white[x] = clipped ? (isStronglyRed(p) ? kWhitesOnRed : kWhitesWarning) : 0u;
      black[x] = p == 0xFF000000u ? kBlacksWarning : 0u;
    }
  }
}
