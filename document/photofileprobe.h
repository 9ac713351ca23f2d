#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// A cheap look at a file before it becomes an open photo: the kind of file, its header and whether it
// ends as a whole file of its format does. Never blocks on a file that is not a regular one (a FIFO).
class PhotoFileProbe {
  Q_DECLARE_TR_FUNCTIONS(PhotoFileProbe)

public:
  // Why the file cannot be opened as a photo, in the user's words; empty when it can. A file with a
  // camera RAW extension is only checked for being a readable, non-empty regular file.
  static QString refusal(const QString &path);

  // One refused file and its reason.
  struct Refused {
    QString path;
    QString reason;
  };

  // Splits paths into those that can be opened, in their order, and the refused ones.
  static QStringList acceptable(const QStringList &paths, QList<Refused> *refused);

  // "name: reason" per line, the names as the platform writes them.
  static QString describe(const QList<Refused> &refused);
};
