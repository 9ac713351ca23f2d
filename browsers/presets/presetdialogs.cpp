/*
 * Routes the modal steps through five replaceable function objects that start out with the Qt
 * implementations. The objects are shared by the whole process, so a replacement stays in force
 * until restoreDefaults resets all five.
 */
#include "browsers/presets/presetdialogs.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStyle>
#include <QUrl>
#include <QVariant>

namespace PresetDialogs {

namespace {

QString realSaveFileName(QWidget *parent, const QString &caption, const QString &path,
                         const QString &filter) {
  return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString realOpenFileName(QWidget *parent, const QString &caption, const QString &path,
                         const QString &filter) {
  return QFileDialog::getOpenFileName(parent, caption, path, filter);
}

void realWarning(QWidget *parent, const QString &title, const QString &text) {
  // Like the window's own message boxes: no stock icon of the platform style, the accent OK button.
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("largeMessageBox"));
  QAbstractButton *ok = box.button(QMessageBox::Ok);
  ok->setProperty("buttonType", QStringLiteral("messageAccent"));
  // Style sheet rules that select on a property are matched when a widget is polished, so the
  // button must be polished again after buttonType is set, or it would keep its previous look.
  ok->style()->unpolish(ok);
  ok->style()->polish(ok);
  box.exec();
}

int realExec(QDialog &dialog) {
  return dialog.exec();
}

bool realOpenUrl(const QUrl &url) {
  return QDesktopServices::openUrl(url);
}

} // namespace

SaveFileNameFunction getSaveFileName = realSaveFileName;
OpenFileNameFunction getOpenFileName = realOpenFileName;
WarningFunction warning = realWarning;
ExecFunction exec = realExec;
std::function<bool(const QUrl &)> openUrl = realOpenUrl;

// A new function object must be reset here too, or a replacement would outlast the test that set
// it.
void restoreDefaults() {
  getSaveFileName = realSaveFileName;
  getOpenFileName = realOpenFileName;
  warning = realWarning;
  exec = realExec;
  openUrl = realOpenUrl;
}

} // namespace PresetDialogs
