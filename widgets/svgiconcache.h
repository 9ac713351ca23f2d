#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QPainter;
class QRect;
class QSvgRenderer;

// One renderer per SVG resource for the whole process, for delegates that paint icons themselves.
class SvgIconCache : public QObject {
  Q_OBJECT

public:
  static SvgIconCache *instance();
  ~SvgIconCache() override;

  // False for a path that is not an ".svg" or whose file could not be read; true once drawn.
  bool paint(const QString &path, const QRect &rect, QPainter *painter);
  int rendererCount() const { return m_renderers.size(); }

private:
  SvgIconCache() = default;
  QHash<QString, QSvgRenderer *> m_renderers;
};
