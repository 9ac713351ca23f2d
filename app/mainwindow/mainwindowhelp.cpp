/*
 * Answers the window's help controls: addresses open through the desktop's own URL handler, the
 * about box runs modally, and the PLX button starts a separate program. The addresses and the
 * launcher path come from Environment. The menu entry for the about box reuses the button's slot,
 * so both show the same version text.
 */
#include "app/mainwindow/mainwindow.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "app/mainwindow/aboutdialog.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "environment/environment.h"

namespace {

const char *const kVersion = "3.7.0.1609";

} // namespace

// Each program sets its own version (the host edition has another); the standalone's is the fallback.
QString MainWindow::versionText() {
  const QString version = QCoreApplication::applicationVersion();
  return version.isEmpty() ? QLatin1String(kVersion) : version;
}

void MainWindow::on_learnButton_clicked() {
  QDesktopServices::openUrl(QUrl(Environment::learnMoreUrl()));
}

void MainWindow::on_aboutButton_clicked() {
  qDebug() << "clicking about";
  auto *dialog = new AboutDialog(QCoreApplication::applicationName(), versionText(), this);
  dialog->setModal(true);
  // exec() blocks until the box is closed; deleting it then keeps closed boxes from piling up as
  // children of the window.
  dialog->exec();
  delete dialog;
}

void MainWindow::on_actionAbout_triggered() {
  on_aboutButton_clicked();
}

void MainWindow::on_actionUserManual_triggered() {
  QDesktopServices::openUrl(QUrl(Environment::userManualUrl()));
}

void MainWindow::on_actionGetSupport_triggered() {
  QDesktopServices::openUrl(QUrl(Environment::supportUrl()));
}

// The path must be absolute, so an empty or relative one is never resolved against the working
// directory.
bool MainWindow::launcherAvailable() {
  const QFileInfo launcher(Environment::launcherExePath());
  return launcher.isAbsolute() && launcher.isFile() && launcher.isExecutable();
}

void MainWindow::on_plxButtonMainwindow_clicked() {
  if (!launcherAvailable())
    return;
  const QString launcher = Environment::launcherExePath();
  const QStringList arguments = {QStringLiteral("-c"), QStringLiteral("show"), QStringLiteral("-p"),
                                 Environment::appIdString()};
  // Detached: the launcher outlives the window and is never ended by it.
  QProcess::startDetached(launcher, arguments);
  qDebug() << "PLX" << launcher << arguments;
}
