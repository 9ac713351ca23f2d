/*
 * Draws the initials of a text as a two-state icon. The first icon() call paints the letters once
 * per state, in white and in the accent colour, and keeps the result in m_icon for later calls.
 */
#include "presets/presettexticon.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include "presets/presetaccent.h"

PresetTextIcon::PresetTextIcon(const QString &text, const QSize &size) : m_text(text), m_size(size) {}

QString PresetTextIcon::initials(const QString &text) {
  // Skipping empty parts guarantees that every word has a first letter, also with doubled spaces:
  // "soft  warm light tone" gives "SWL".
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QString result;
  for (int i = 0; i < words.size() && i < 3; ++i)
    result.append(words.at(i).at(0).toUpper());
  return result;
}

QIcon PresetTextIcon::icon() {
  if (!m_icon.isNull())
    return m_icon;
  const QString letters = initials(m_text);
  QFont font = QGuiApplication::font();
  font.setWeight(QFont::Bold);
  font.setPixelSize(15);
  // Drawn at the screen's pixel ratio: letters stretched from a smaller picture would look soft.
  const qreal ratio = qGuiApp->devicePixelRatio();
  const auto draw = [&](const QColor &colour) {
    // At a ratio of 2 a 32x32 icon gets 64x64 pixels, while the painter still works in 32x32
    // coordinates.
    QPixmap pixmap(m_size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(QPoint(0, 0), m_size), Qt::AlignCenter, letters);
    return pixmap;
  };
  m_icon.addPixmap(draw(Qt::white), QIcon::Normal, QIcon::Off);
  m_icon.addPixmap(draw(presetAccentColour()), QIcon::Normal, QIcon::On);
  return m_icon;
}
