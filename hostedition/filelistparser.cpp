#include "hostedition/filelistparser.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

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
  m_quality = stream.readLine().toFloat();
  m_files.clear();
  while (!stream.atEnd())
    m_files.append(stream.readLine());
  file.close();
  return true;
}
