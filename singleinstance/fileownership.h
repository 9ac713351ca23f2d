#pragma once

#include <QString>

// Checks of one entry in the runtime folder before the channel trusts or opens it.
class FileOwnership {
public:
  enum class Kind { RegularFile, Socket };

  // True when nothing is at `path`, or an entry of `kind` owned by `uid` (never a link); else false
  // with `why` (one line).
  static bool isAbsentOrOwn(const QString &path, Kind kind, uint uid, QString *why);
};
