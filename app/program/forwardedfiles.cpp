#include "app/program/forwardedfiles.h"

#include <QDataStream>

QByteArray ForwardedFiles::encode(const QStringList &paths) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << paths;
  return bytes;
}

QStringList ForwardedFiles::decode(const QByteArray &message, bool *ok) {
  *ok = false;
  QDataStream stream(message);
  quint32 count = 0;
  stream >> count;
  // Every path takes at least its 4-byte length, so a count the message cannot hold is refused before
  // anything is allocated for it.
  if (stream.status() != QDataStream::Ok || count > maxPaths ||
      quint64(count) * 4 > quint64(message.size() - 4))
    return {};
  QStringList paths;
  paths.reserve(int(count));
  for (quint32 i = 0; i < count; ++i) {
    QString path;
    stream >> path;
    // A NUL ends the name where the file system reads it, which would then be another file's.
    if (stream.status() != QDataStream::Ok || path.contains(QChar(0)))
      return {};
    paths.append(path);
  }
  if (!stream.atEnd())
    return {};
  *ok = true;
  return paths;
}
