#include "document/quickpreview.h"

#include <QImageIOHandler>
#include <QImageReader>

#include "platform/base/areaaverage.h"

int QuickPreview::reductionFor(const QSize &stored, const QSize &target) {
  int reduction = 1;
  while (reduction < 8 && stored.width() / (2 * reduction) >= target.width() &&
         stored.height() / (2 * reduction) >= target.height())
    reduction *= 2;
  return reduction;
}

QuickPreview QuickPreview::read(const QString &path, int previewMax) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  if (reader.format() != "jpeg")
    return {};
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty())
    return {};
  const bool exchanged = (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
  const QSize upright = exchanged ? stored.transposed() : stored;
  int width = 0;
  int height = 0;
  previewSize(stored.width(), stored.height(), previewMax, width, height);
  const QSize target(width, height);
  // The reader reduces by the DCT scale of the ratio between the stored and the asked size; asking for
  // the reduced size itself keeps it from resampling to the target with its own nearest-pixel scaling.
  const int reduction = reductionFor(stored, target);
  if (reduction > 1)
    reader.setScaledSize(QSize(stored.width() / reduction, stored.height() / reduction));
  reader.setAutoTransform(true);
  QImage decoded;
  if (!reader.read(&decoded) || decoded.isNull())
    return {};
  const QSize uprightTarget = exchanged ? target.transposed() : target;
  QImage picture = decoded.size() == uprightTarget
                       ? decoded
                       : decoded.scaled(uprightTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return {picture.convertToFormat(QImage::Format_RGB32), upright};
}
