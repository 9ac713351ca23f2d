/*
 * Writes and reads the bytes that starts and the running instance exchange. joinPaths and
 * splitPaths are a pair and must change together, as must reply with replyCode and replyReason.
 * Reading a path list is all or nothing: one bad entry discards the paths already read.
 */
#include "hostedition/start/hostmessages.h"

#include <cstring>

namespace HostMessages {

namespace {

// Decimal digits of a path length: far above any path a file system takes.
constexpr int maxLengthDigits = 9;

} // namespace

// "/a" and "/bc" give "paths\n2\n/a3\n/bc": nothing follows a path's bytes, the next length starts
// at once.
QByteArray joinPaths(const QStringList &paths) {
  QByteArray message = pathsHeader;
  for (const QString &path : paths) {
    const QByteArray bytes = path.toUtf8();
    message += QByteArray::number(bytes.size()) + '\n' + bytes;
  }
  return message;
}

QStringList splitPaths(const QByteArray &message, bool *ok) {
  if (ok != nullptr)
    *ok = false;
  if (!message.startsWith(pathsHeader))
    return {};
  QStringList paths;
  int count = 0;
  int at = pathsHeader.size();
  // The header alone skips the loop and counts as a valid, empty list.
  while (at < message.size()) {
    const int newline = message.indexOf('\n', at);
    const int digits = newline - at;
    // At most 9 digits keep the length below 10^9, so the casts to int below lose nothing.
    if (newline < 0 || digits < 1 || digits > maxLengthDigits)
      return {};
    const QByteArray lengthText = message.mid(at, digits);
    // Refuses a sign, so "-5" cannot become a negative length.
    for (const char c : lengthText)
      if (c < '0' || c > '9')
        return {};
    const qint64 length = lengthText.toLongLong();
    const int start = newline + 1;
    // Empty paths count towards maxPaths too, although they are dropped below.
    if (length > message.size() - start || ++count > maxPaths)
      return {};
    // A NUL ends the name where the file system reads it, which would then be another file's.
    if (std::memchr(message.constData() + start, '\0', static_cast<std::size_t>(length)) != nullptr)
      return {};
    if (length > 0)
      paths.append(QString::fromUtf8(message.constData() + start, static_cast<int>(length)));
    at = start + static_cast<int>(length);
  }
  if (ok != nullptr)
    *ok = true;
  return paths;
}

QByteArray reply(int code, const QString &reason) {
  QByteArray text = QByteArray::number(code, 10);
  if (!reason.isEmpty())
    text += '\n' + oneLine(reason).toUtf8();
  return text;
}

int replyCode(const QByteArray &reply) {
  const int newline = reply.indexOf('\n');
  bool ok = false;
  const int value = (newline < 0 ? reply : reply.left(newline)).toInt(&ok, 10);
  return ok ? value : 0;
}

QString replyReason(const QByteArray &reply) {
  const int newline = reply.indexOf('\n');
  return newline < 0 ? QString() : oneLine(QString::fromUtf8(reply.mid(newline + 1)));
}

// A tab becomes \x09. Backslashes stay as they are, so a second pass changes nothing and
// replyReason can repeat what reply() did.
QString oneLine(const QString &text) {
  QString line;
  line.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('\n'))
      line += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r'))
      line += QStringLiteral("\\r");
    else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      line += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      line += c;
  }
  return line;
}

} // namespace HostMessages
