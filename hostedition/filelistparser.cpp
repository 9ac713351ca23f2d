#include "hostedition/filelistparser.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include "hostedition/outputquality.h"

namespace {

// Line 4: not a number gives 0; a number outside the accepted range the default quality.
float listQuality(const QString &line) {
  bool ok = false;
  const float value = line.toFloat(&ok);
  if (!ok || value != value)
    return 0.0f;
  return isOutputQuality(value) ? value : kDefaultOutputQuality;
}

// A NUL or another control character cannot be part of a photo's name as a host writes it, and would
// cut or bend the path on its way to the file system.
bool hasControlCharacter(const QString &path) {
  for (const QChar c : path)
    if (c.category() == QChar::Other_Control)
      return true;
  return false;
}

} // namespace

FileListParser::FileListParser(const QString &path) : m_inputFilePath(path) {}

bool FileListParser::parse() {
  qDebug() << "m_inputFilePath= " << m_inputFilePath;
  QFile file(m_inputFilePath);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QTextStream stream(&file);
  stream.setCodec("UTF-8");
  stream.setAutoDetectUnicode(true);
  stream.readLine();
  m_presetName = stream.readLine();
  stream.readLine();
  m_quality = listQuality(stream.readLine());
  m_files.clear();
  for (int line = 5; !stream.atEnd(); ++line) {
    const QString path = stream.readLine();
    if (hasControlCharacter(path)) {
      qWarning() << "list file line" << line << "refused: the path holds control characters";
      continue;
    }
    m_files.append(path);
  }
  file.close();
  return true;
}
