/*
 * Replaces the style's standard icons for files, folders, drives and places with embedded SVG
 * pictures. standardIcon() asks ourIcon() for a resource path first and hands whatever has none to
 * the proxied style.
 */
#include "widgets/fileiconstyle.h"

#include <QIcon>

namespace {

// Several variants share one picture, so open, closed and linked folders look alike. Null means
// there is no picture of our own, which standardIcon() takes as the cue to fall back.
const char *ourIcon(QStyle::StandardPixmap icon) {
  switch (icon) {
  case QStyle::SP_DirIcon:
  case QStyle::SP_DirOpenIcon:
  case QStyle::SP_DirClosedIcon:
  case QStyle::SP_DirLinkIcon:
  case QStyle::SP_DirLinkOpenIcon:
    return ":/icons/mainwindow/filedialog-folder.svg";
  case QStyle::SP_FileIcon:
  case QStyle::SP_FileLinkIcon:
    return ":/icons/mainwindow/filedialog-file.svg";
  case QStyle::SP_ComputerIcon:
  case QStyle::SP_DesktopIcon:
    return ":/icons/mainwindow/filedialog-computer.svg";
  case QStyle::SP_DriveHDIcon:
  case QStyle::SP_DriveFDIcon:
  case QStyle::SP_DriveCDIcon:
  case QStyle::SP_DriveDVDIcon:
  case QStyle::SP_DriveNetIcon:
    return ":/icons/mainwindow/filedialog-drive.svg";
  case QStyle::SP_DirHomeIcon:
    return ":/icons/mainwindow/filedialog-home.svg";
  default:
    return nullptr;
  }
}

} // namespace

QIcon FileIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                  const QWidget *widget) const {
  if (const char *path = ourIcon(standardIcon))
    return QIcon(QString::fromLatin1(path));
  return QProxyStyle::standardIcon(standardIcon, option, widget);
}
