#include "hostedition/filelistparser.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>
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

// A list file is short; one with a byte-order mark is read in the encoding it names.
bool isText(QFile &file) {
  const QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
    return true;
  QTextCodec::ConverterState state;
  QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
  return state.invalidChars == 0;
}

} // namespace

FileListParser::FileListParser(const QString &path) : m_inputFilePath(path) {}

bool FileListParser::parse() {
  qDebug() << "m_inputFilePath= " << m_inputFilePath;
  QFile file(m_inputFilePath);
  if (!file.open(QIODevice::ReadOnly)) {
    m_error = file.errorString();
    return false;
  }
  if (!isText(file)) {
    m_error = QStringLiteral("not a text file");
    return false;
  }
  file.seek(0);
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
