#pragma once

#include <QRegularExpression>

class QDialog;

// The save dialogs' own sheet, ":/Style/dialog-styles.css", over the application's.
void applyDialogStyle(QDialog *dialog);
// Text that may become part of a file name: none of \ / ? * < > " : and no NUL.
QRegularExpression fileNamePattern();
