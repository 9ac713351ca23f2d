#include "views/maskoverlayjob.h"

#include <functional>
#include <memory>

#include "model/document/qvtlplatform.h"
#include "model/executor.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"

QFuture<QVector<QImage>> startMaskOverlayJob(const SharedVtlImage &image) {
  QVTLPlatform *platform = image.isNull() ? nullptr : image->platform();
  std::shared_ptr<QVTLParams> params;
  QSize size;
  if (platform != nullptr && !image->preset().isNull() && image->preset()->params() != nullptr) {
    params = std::make_shared<QVTLParams>(*image->preset()->params());
    size = image->fullResSize();
  }
  // The job keeps the image, and with it its platform, while it runs.
  std::function<QVector<QImage>()> job = [image, platform, params, size]() {
    QVector<QImage> overlays(2);
    if (platform != nullptr && params)
      platform->maskOverlays(&overlays[0], &overlays[1], 1, 2, size, params.get());
    return overlays;
  };
  return Executor::run<QVector<QImage>>(0, std::move(job));
}
