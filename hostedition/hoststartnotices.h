#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What was wrong with a window start that still opens its window (an empty list file, an unknown preset
// name, photos that cannot be opened): each fault is one line on standard error at once, and, for those
// the window does not report itself, a message box over the window once it is shown.
class HostStartNotices {
  Q_DECLARE_TR_FUNCTIONS(HostStartNotices)

public:
  // The list file names no photo.
  void emptyList(const QString &listPath);
  // The list's preset name matched no preset; the window starts on `used` instead.
  void unknownPreset(const QString &name, const QString &used);
  // The start-up photos the window will refuse (it shows its own box for them).
  void refusedPhotos(const QStringList &paths);

  // The boxes, one after another, with the window as their parent.
  void showOver(QWidget *window) const;
  // Each box's text and informative text, joined by "|".
  QStringList boxTexts() const;

private:
  void say(const QString &line);

  struct Box {
    QString text;
    QString informative;
  };
  QList<Box> m_boxes;
};
