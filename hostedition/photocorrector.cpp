/*
 * Corrects a photo file at its own path through a platform object built once and reused by later
 * calls. correct() first refuses what it can rule out itself, then leaves the work to
 * correctFile() and returns its result. Either kind of failure gives a non-zero code and, if the
 * caller passed a reason, a text.
 */
#include "hostedition/photocorrector.h"

#include <QDebug>
#include <QFileInfo>

#include "document/qvtlplatform.h"
#include "environment/environment.h"
#include "platform/base/cropframe.h"
#include "platform/params/exportoptions.h"

PhotoCorrector::PhotoCorrector() : m_platform(std::make_unique<QVTLPlatform>()) {
  if (!m_platform->hasEngine())
    qWarning() << "no platform object: the correction libraries could not be loaded";
}

PhotoCorrector::~PhotoCorrector() = default;

int PhotoCorrector::correct(const QString &path, QVTLParams *params, float quality, const QString &software,
                            const QList<VTL_FACE> &faces, QString *reason) {
  const auto refuse = [&](const QString &why) {
    qWarning() << "not corrected:" << path << why;
    if (reason != nullptr)
      *reason = why;
    return failure;
  };
  if (params == nullptr)
    return refuse(QStringLiteral("no preset parameters"));
  // Without a developer the platform would only fail to read it, or take its embedded preview.
  if (Environment::isRawExtension(QFileInfo(path).suffix()))
    return refuse(QStringLiteral("a camera RAW file; only JPEG, TIFF, PNG and BMP photos are corrected"));
  // Equal paths mean the photo replaces itself. A different target, such as a ".jpg" beside the
  // photo, must not exist yet, or another picture would be overwritten.
  const QString target = QVTLPlatform::correctedTargetPath(path);
  if (target != path && QFileInfo::exists(target))
    return refuse(QStringLiteral("it would be written as %1, which exists already").arg(target));
  ExportOptions options;
  options.resize = false;
  options.sizeMode = 0;
  options.quality = quality;
  options.colorSpaceOption = 3;
  const CropFrame whole{false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
  const int result = m_platform->correctFile(path, path, params, true, &options, &whole, false, software, 0,
                                             0, nullptr, nullptr, faces);
  // The fallback text guarantees a non-empty reason, so a caller can show it without checking.
  if (result != 0 && reason != nullptr) {
    *reason = m_platform->lastCorrectFileError();
    if (reason->isEmpty())
      *reason = QStringLiteral("the correction failed");
  }
  return result;
}
