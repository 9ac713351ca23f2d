#pragma once

#include <functional>

#include <QString>

class QDialog;
class QUrl;
class QWidget;

// The modal steps of the preset browser, replaceable so that a test answers them instead of a person.
namespace PresetDialogs {

using SaveFileNameFunction = std::function<QString(QWidget *parent, const QString &caption,
                                                   const QString &path, const QString &filter)>;
using OpenFileNameFunction = SaveFileNameFunction;
using WarningFunction = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
// Runs a dialog modally and returns its result.
using ExecFunction = std::function<int(QDialog &dialog)>;

extern SaveFileNameFunction getSaveFileName;
extern OpenFileNameFunction getOpenFileName;
extern WarningFunction warning;
extern ExecFunction exec;
// Hands a web page to the desktop.
extern std::function<bool(const QUrl &url)> openUrl;

// Puts back the real dialogs.
void restoreDefaults();

} // namespace PresetDialogs
