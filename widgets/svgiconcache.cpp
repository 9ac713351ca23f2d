#include "widgets/svgiconcache.h"

#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>

SvgIconCache *SvgIconCache::instance() {
  static SvgIconCache *cache = new SvgIconCache;
  return cache;
}

SvgIconCache::~SvgIconCache() {
  qDeleteAll(m_renderers);
}

bool SvgIconCache::paint(const QString &path, const QRect &rect, QPainter *painter) {
  if (!path.endsWith(QLatin1String(".svg")))
    return false;
  QSvgRenderer *renderer = m_renderers.value(path);
  if (renderer == nullptr) {
    // Kept also when the file cannot be read, so that a bad path is tried only once.
    renderer = new QSvgRenderer(path);
    m_renderers.insert(path, renderer);
  }
  if (!renderer->isValid())
    return false;
  renderer->render(painter, QRectF(rect));
  return true;
}
