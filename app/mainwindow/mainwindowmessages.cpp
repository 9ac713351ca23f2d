#include "app/mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QStyle>

#include "app/mainwindow/ui_mainwindow.h"
#include "environment/environment.h"

void MainWindow::showUnsupportedFormatMessage(const QString &text) {
  QMessageBox box;
  box.setObjectName(QStringLiteral("largeMessageBox"));
  box.setText(text.isEmpty() ? tr("One or more files are in unsupported format") : text);
  box.setInformativeText(tr("Supported files formats are: ") +
                         Environment::supportedFormats().join(QLatin1Char(' ')));
  box.setStandardButtons(QMessageBox::Ok);
  setMessageButtonType(box.button(QMessageBox::Ok), QStringLiteral("messageAccent"));
  box.exec();
}

void MainWindow::showLargeMessage(QWidget *parent, const QString &text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vantelo Tessara"), text, QMessageBox::NoButton, parent,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  box.setObjectName(QStringLiteral("largeMessageBox"));
  dialogs().messageBox(&box);
}

int MainWindow::askYesNo(const QString &text, const QString &informative) {
  QMessageBox box;
  box.setObjectName(QStringLiteral("largeMessageBox"));
  box.setText(text);
  box.setInformativeText(informative);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  setMessageButtonType(box.button(QMessageBox::No), QStringLiteral("messageAccent"));
  setMessageButtonType(box.button(QMessageBox::Yes), QStringLiteral("messagePlain"));
  return dialogs().messageBox(&box);
}

void MainWindow::setMessageButtonType(QAbstractButton *button, const QString &type) {
  button->setProperty("buttonType", type);
  button->style()->unpolish(button);
  button->style()->polish(button);
}
