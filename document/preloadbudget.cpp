#include "document/preloadbudget.h"

#include <QImageReader>

#include "document/vtlimage.h"

namespace {

constexpr qint64 kMebibyte = qint64(1024) * 1024;
// Per pixel of each size: the 8-bit source (3 bytes), the platform's original and corrected display
// images (4 each) and the image's own copies of them (4 each).
constexpr qint64 kBytesPerPixel = 19;
// What a loaded photo's analysis holds, whatever its size.
constexpr qint64 kAnalysisBytes = 48 * kMebibyte;
// Per pixel of a photo whose preview is being loaded.
constexpr qint64 kLoadBytesPerPixel = 8;

qint64 share(quint64 machineBytes, qint64 low, qint64 high) {
  const qint64 part = machineBytes == 0 ? high : qint64(machineBytes / 48);
  return qBound(low, part, high);
}

qint64 pixelsOf(const QSize &size) {
  return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

} // namespace

qint64 PreloadBudget::previewBytes(quint64 machineBytes) {
  return share(machineBytes, 96 * kMebibyte, 384 * kMebibyte);
}

qint64 PreloadBudget::fullSizeBytes(quint64 machineBytes) {
  // Below one 24-megapixel photo: the photo shown keeps its full size, one the user has left lets it go
  // and loads it again on return; smaller photos keep theirs a little longer.
  return share(machineBytes, 128 * kMebibyte, 384 * kMebibyte);
}

qint64 PreloadBudget::loadBytes(quint64 machineBytes) {
  // One 24-megapixel load at a time, or a few smaller ones: each decodes on several cores already, so
  // more at once only compete for them while their whole photos add up.
  const qint64 part = machineBytes == 0 ? 256 * kMebibyte : qint64(machineBytes / 96);
  return qBound(96 * kMebibyte, part, 256 * kMebibyte);
}

qint64 PreloadBudget::previewCost(const VtlImage &image) {
  // Beside its pixels, a photo's analysis keeps the correction engine's face detectors for as long as the
  // photo is loaded: some 45 MB whatever the photo's size, more than a 1200-pixel preview.
  if (!image.lowResSize().isValid() || image.lowResSize().isEmpty())
    return 0;
  return pixelsOf(image.lowResSize()) * kBytesPerPixel + kAnalysisBytes;
}

qint64 PreloadBudget::fullSizeCost(const VtlImage &image) {
  if ((image.availableImages() & VtlImage::FULLRES_ORIGINAL) == 0)
    return 0;
  return fullSizeLoadCost(image);
}

qint64 PreloadBudget::previewLoadCost(const VtlImage &image) {
  QSize size = image.fullResSize();
  if (!size.isValid() || size.isEmpty())
    size = QImageReader(image.filePath()).size();
  // The decoded 8-bit photo, the working source the analysis reads and its measures of it.
  return pixelsOf(size) * kLoadBytesPerPixel;
}

qint64 PreloadBudget::fullSizeLoadCost(const VtlImage &image) {
  return pixelsOf(image.fullResSize()) * kBytesPerPixel;
}
