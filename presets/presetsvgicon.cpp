/*
 * Turns SVG bytes into a two-state icon. The data comes from the caller or from readSvgFile, and
 * the pixmaps are drawn only when icon() is first called, then kept in m_icon.
 */
#include "presets/presetsvgicon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "presets/presetaccent.h"

PresetSvgIcon::PresetSvgIcon(const QByteArray &data, const QSize &size) : m_data(data), m_size(size) {}

QByteArray PresetSvgIcon::readSvgFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  // One byte more than the limit tells an oversized file from one of exactly the limit.
  QByteArray data = file.read(maximumDataSize + 1);
  if (data.size() > maximumDataSize)
    return QByteArray();
  return data;
}

PresetSvgIcon PresetSvgIcon::fromFile(const QString &path, const QSize &size) {
  return PresetSvgIcon(readSvgFile(path), size);
}

QIcon PresetSvgIcon::icon() {
  // Data refused here leaves m_icon null, so each later call runs the same test and returns the
  // empty icon again.
  if (!m_icon.isNull() || m_data.isEmpty() || m_data.size() > maximumDataSize)
    return m_icon;
  const auto render = [this](const QByteArray &svg) {
    QPixmap pixmap(m_size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(m_size)));
    return pixmap;
  };
  QByteArray accented = m_data;
  // This is a plain, case-sensitive text replacement: white written as "#ffffff" or "white" keeps
  // its colour in the on state.
  accented.replace("#FFFFFF", presetAccentColour().name().toLatin1());
  m_icon.addPixmap(render(m_data), QIcon::Normal, QIcon::Off);
  m_icon.addPixmap(render(accented), QIcon::Normal, QIcon::On);
  return m_icon;
}
