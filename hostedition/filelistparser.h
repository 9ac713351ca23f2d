#pragma once

#include <QString>
#include <QStringList>

// The list file a host hands over with -l: line 2 the preset name, line 4 the quality, lines 5 and on
// one photo path each. UTF-8, or the Unicode encoding a byte-order mark names; LF or CR LF line ends.
// A quality that is not a number reads as 0, one outside 0.1 .. 1.0 as the default quality; a path
// holding a NUL or another control character is left out with a warning.
class FileListParser {
public:
  explicit FileListParser(const QString &path);

  // False when the file cannot be opened or is no text (bytes that are not UTF-8, in a file without a
  // byte-order mark); error() then says which.
  bool parse();
  QString error() const { return m_error; }

  QStringList files() const { return m_files; }
  QString presetName() const { return m_presetName; }
  float quality() const { return m_quality; }

private:
  QString m_inputFilePath;
  QStringList m_files;
  QString m_presetName;
  float m_quality = 1.0f;
  QString m_error;
};
