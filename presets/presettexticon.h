#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

// An icon of a text's initials: white when off, in the accent colour when on.
class PresetTextIcon {
public:
  explicit PresetTextIcon(const QString &text, const QSize &size = QSize(32, 32));

  // Built on the first request and kept.
  QIcon icon();

  // The upper-cased first letters of the first three words.
  static QString initials(const QString &text);

private:
  QString m_text;
  QSize m_size;
  QIcon m_icon;
};
