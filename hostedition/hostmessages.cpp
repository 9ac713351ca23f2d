/*
 * Packs photo paths into the single UTF-8 message one start sends another, unpacks it and reads
 * the numeric reply.
 */
#include "hostedition/hostmessages.h"

namespace HostMessages {

// "a.jpg" and "b.jpg" become "a.jpg::b.jpg::"; splitPaths() skips the empty part after the last
// separator.
QByteArray joinPaths(const QStringList &paths) {
  QString text;
  for (const QString &path : paths)
    text += path + pathSeparator;
  return text.toUtf8();
}

QStringList splitPaths(const QByteArray &message) {
  QStringList parts = QString::fromUtf8(message).split(pathSeparator, Qt::SkipEmptyParts, Qt::CaseSensitive);
  if (parts.size() > maxPaths)
    parts.erase(parts.begin() + maxPaths, parts.end());
  return parts;
}

int replyCode(const QByteArray &reply) {
  bool ok = false;
  const int value = reply.toInt(&ok, 10);
  return ok ? value : 0;
}

} // namespace HostMessages
