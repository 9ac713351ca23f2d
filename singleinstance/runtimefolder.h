#pragma once

#include <QString>

// The user's own folder for the lock files and the local socket of the single-instance channel: the
// runtime folder when it is private, else a private folder of our own under the temporary folder. A
// folder is used only when it is a real folder (no link), owned by the user and closed to everyone else.
class RuntimeFolder {
public:
  // The folder for `uid`; empty with `why` (one line) when no private folder can be had.
  static QString location(uint uid, QString *why);
  // A private folder of our own for `uid` directly under `base` ("vantelo-runtime-<uid>"), made closed when
  // missing; empty with `why` when it cannot be made or is not private.
  static QString ownFolderUnder(const QString &base, uint uid, QString *why);
  // True when `path` is a folder (not a link to one), owned by `uid`, that no other user may enter.
  static bool isPrivate(const QString &path, uint uid, QString *why);
};
