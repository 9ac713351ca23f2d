#include "views/maskoverlayjob.h"

#include <functional>
#include <memory>

#include "document/qvtlplatform.h"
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
  // The job keeps the image while it runs, and is recorded with it: a platform the loader takes from the
  // image meanwhile (the photo closed or upgraded) stays until the job has ended.
  std::function<QVector<QImage>()> job = [image, platform, params, size]() {
    QVector<QImage> overlays(2);
    if (platform != nullptr && params)
      platform->maskOverlays(&overlays[0], &overlays[1], 1, 2, size, params.get());
    return overlays;
  };
  if (image.isNull())
    return Executor::run<QVector<QImage>>(0, std::move(job));
  return image->platformJobs().start<QVector<QImage>>(0, Executor::newCancelFlag(), std::move(job));
}
