#include "photocorrector.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>

#include "cropframe.h"
#include "engineview.h"
#include "environment.h"
#include "exportoptions.h"
#include "ivtlplatform.h"
#include "qvtlparams.h"

PhotoCorrector::PhotoCorrector() {
  const QByteArray plugin = Environment::pluginFolder().toUtf8();
  const QByteArray temp = Environment::tempFolder().toUtf8();
  const QByteArray looks = Environment::looksFolder().toUtf8();
  m_platform = VTLPlatform_Create(Environment::appId(), plugin.constData(), temp.constData(), looks.constData(),
                                  false, false);
  if (m_platform == nullptr)
    qWarning() << "no platform object: the correction libraries could not be loaded from" << plugin;
}

PhotoCorrector::~PhotoCorrector() {
  if (m_platform != nullptr)
    m_platform->release();
}

QString PhotoCorrector::targetPathFor(const QString &path) {
  static const QStringList writable = {"jpg", "jpeg", "tif", "tiff", "png"};
  const QFileInfo info(path);
  if (writable.contains(info.suffix().toLower()))
    return path;
  const QString suffix = info.suffix();
  const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
  return base + QStringLiteral(".jpg");
}

int PhotoCorrector::correct(const QString &path, QVTLParams *params, float quality) {
  if (m_platform == nullptr || params == nullptr)
    return failure;
  const QString target = targetPathFor(path);
  if (target != path && QFileInfo::exists(target)) {
    qWarning() << "not corrected:" << path << "would overwrite" << target;
    return failure;
  }
  EngineView view;
  params->engineView(view);
  ExportOptions options;
  options.resize = false;
  options.sizeMode = 0;
  options.quality = quality;
  options.colorSpaceOption = 3;
  const CropFrame whole{false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
  const QByteArray source = path.toUtf8();
  const QByteArray written = target.toUtf8();
  return m_platform->correctFile(source.constData(), written.constData(), &view, 0, &options, &whole, false,
                                 "VanteloTessaraLR", nullptr, nullptr, 0, 0, nullptr, nullptr);
}
