#include "hostedition/photocorrector.h"

#include <QDebug>
#include <QFileInfo>

#include "document/qvtlplatform.h"
#include "platform/base/cropframe.h"
#include "platform/params/exportoptions.h"

PhotoCorrector::PhotoCorrector() : m_platform(std::make_unique<QVTLPlatform>()) {
  if (!m_platform->hasEngine())
    qWarning() << "no platform object: the correction libraries could not be loaded";
}

PhotoCorrector::~PhotoCorrector() = default;

int PhotoCorrector::correct(const QString &path, QVTLParams *params, float quality, const QString &software,
                            const QList<VTL_FACE> &faces) {
  if (params == nullptr)
    return failure;
  const QString target = QVTLPlatform::correctedTargetPath(path);
  if (target != path && QFileInfo::exists(target)) {
    qWarning() << "not corrected:" << path << "would overwrite" << target;
    return failure;
  }
  ExportOptions options;
  options.resize = false;
  options.sizeMode = 0;
  options.quality = quality;
  options.colorSpaceOption = 3;
  const CropFrame whole{false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
  return m_platform->correctFile(path, path, params, true, &options, &whole, false, software, 0, 0, nullptr,
                                 nullptr, faces);
}
