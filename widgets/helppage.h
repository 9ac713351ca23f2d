#pragma once

#include <QString>
#include <QUrl>

// The page of a help group: under the setting "sHelpBaseUrl" when set, else the help folder installed
// beside the program.
QUrl helpPageUrl(const QString &group);
// Opens https and file pages only; any other scheme is logged and refused.
bool openHelpPage(const QUrl &url);
