/*
 * Styles the save dialogs from a sheet in the program's compiled-in resources and supplies the
 * character filter for names typed into them.
 */
#include "save/dialogstyle.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPalette>

static void registerSaveResources() {
  Q_INIT_RESOURCE(save);
}

void applyDialogStyle(QDialog *dialog) {
  // A local static is initialised once, so only the first dialog registers the resources.
  static const bool registered = [] {
    registerSaveResources();
    return true;
  }();
  Q_UNUSED(registered)
  QFile sheet(QStringLiteral(":/Style/dialog-styles.css"));
  if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
    dialog->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  // The sheet gives placeholders the colour of typed text: an empty field must not look filled.
  for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
    // Polishing first settles the palette, which is then copied with one role changed.
    edit->ensurePolished();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(125, 125, 125));
    edit->setPalette(palette);
  }
}

QRegularExpression fileNamePattern() {
  return QRegularExpression(QStringLiteral("[^\\\\/?*<>\":\\x{0}]*"));
}
