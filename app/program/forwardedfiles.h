#pragma once

#include <QByteArray>
#include <QStringList>

// The list of paths a second start hands the running one: Qt's data-stream string list (a 32-bit
// big-endian count, then each path as a 32-bit byte length and UTF-16 big-endian text).
class ForwardedFiles {
public:
  static constexpr quint32 maxPaths = 10000;

  static QByteArray encode(const QStringList &paths);
  // Reads the count itself and refuses a count above maxPaths or beyond the bytes received, a truncated
  // or malformed entry, a path with a NUL and trailing bytes; ok tells a refused message from an empty
  // list.
  static QStringList decode(const QByteArray &message, bool *ok);
};
