#pragma once

#include <QByteArray>
#include <QIcon>
#include <QSize>
#include <QString>

// An icon drawn from SVG data: as it is when off, with its white turned into the accent colour when on.
class PresetSvgIcon {
public:
  explicit PresetSvgIcon(const QByteArray &data, const QSize &size = QSize(64, 64));

  // Built on the first request and kept; empty data, or data beyond the size limit, gives an empty icon.
  QIcon icon();

  // Reads the whole file (or resource); a file that cannot be read, or is larger than the limit, gives
  // empty data.
  static PresetSvgIcon fromFile(const QString &path, const QSize &size = QSize(64, 64));
  static QByteArray readSvgFile(const QString &path);

  // No preset icon comes near this; anything larger is not an icon worth parsing.
  static constexpr int maximumDataSize = 1024 * 1024;

private:
  QByteArray m_data;
  QSize m_size;
  QIcon m_icon;
};
