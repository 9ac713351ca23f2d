#include "save/dialogstyle.h"

#include <QDialog>
#include <QFile>

static void registerSaveResources() {
  Q_INIT_RESOURCE(save);
}

void applyDialogStyle(QDialog *dialog) {
  static const bool registered = [] {
    registerSaveResources();
    return true;
  }();
  Q_UNUSED(registered)
  QFile sheet(QStringLiteral(":/Style/dialog-styles.css"));
  if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
    dialog->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

QRegularExpression fileNamePattern() {
  return QRegularExpression(QStringLiteral("[^\\\\/?*<>\":\\x{0}]*"));
}
