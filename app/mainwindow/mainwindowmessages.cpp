/*
 * Puts the window's notices and questions into message boxes and returns the answers as values;
 * nothing here saves or closes a photo. The boxes share one object name, and
 * setMessageButtonType() marks their buttons with a property that a style sheet can select on.
 * They are run through dialogs(), except the one for unsupported formats, which runs itself.
 */
#include "app/mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QUndoStack>

#include "app/mainwindow/ui_mainwindow.h"
#include "document/openfilemanager.h"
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

void MainWindow::showRefusedFilesMessage(const QStringList &files, const QStringList &openable,
                                         const QList<PhotoFileProbe::Refused> &refused, bool closing) {
  // Files missing from the openable list come first, with a general reason, followed by the
  // refused ones with their own.
  QList<PhotoFileProbe::Refused> all;
  for (const QString &path : files)
    if (!openable.contains(path))
      all.append({path, tr("unsupported format")});
  all.append(refused);
  for (const PhotoFileProbe::Refused &file : all)
    qWarning() << "Not opened:" << file.path << file.reason;
  // A long list is cut in the box and given whole under its details.
  constexpr int kShown = 12;
  QList<PhotoFileProbe::Refused> shown = all.mid(0, kShown);
  QString listed = PhotoFileProbe::describe(shown);
  // With 15 files, 12 are listed, then "and 3 more", and the details hold all 15; up to 12 files
  // need neither.
  if (all.size() > kShown)
    listed += QLatin1Char('\n') + tr("and %n more", "", all.size() - kShown);
  QMessageBox box;
  box.setObjectName(QStringLiteral("largeMessageBox"));
  QString text = tr("%n file(s) could not be opened:", "", all.size());
  // The flag only changes the wording; nothing is closed here.
  if (closing)
    text += QLatin1Char(' ') + tr("the application will close");
  box.setText(text);
  box.setInformativeText(listed);
  if (all.size() > kShown)
    box.setDetailedText(PhotoFileProbe::describe(all));
  box.setStandardButtons(QMessageBox::Ok);
  setMessageButtonType(box.button(QMessageBox::Ok), QStringLiteral("messageAccent"));
  dialogs().messageBox(&box);
}

void MainWindow::showLargeMessage(QWidget *parent, const QString &text) {
  // With no button given, QMessageBox adds an OK button itself.
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vantelo Tessara"), text, QMessageBox::NoButton, parent,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  box.setObjectName(QStringLiteral("largeMessageBox"));
  dialogs().messageBox(&box);
}

// The answer is a button code; startJob() goes on only with Yes, so any other value counts as a
// refusal.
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
  // Style sheet rules on a property are applied when a widget is polished, so setting the property
  // alone could leave the old look.
  button->setProperty("buttonType", type);
  button->style()->unpolish(button);
  button->style()->polish(button);
}

QList<SharedVtlImage> MainWindow::unsavedImages() const {
  QList<SharedVtlImage> unsaved;
  // The undo stack's clean mark decides: a stack without steps is clean, and undoing back to the
  // marked state makes a photo count as saved again.
  for (const SharedVtlImage &image : openFileManager()->openImages())
    if (!image->undoStack()->isClean())
      unsaved.append(image);
  return unsaved;
}

MainWindow::CloseAnswer MainWindow::askToSaveBeforeClosing(int unsavedCount) {
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("largeMessageBox"));
  box.setText(tr("%n photo(s) have changes that are not saved.", nullptr, unsavedCount));
  box.setInformativeText(tr("Save the changes before closing?"));
  QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
  QPushButton *discard = box.addButton(tr("Don't save"), QMessageBox::DestructiveRole);
  QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  // Escape and the box's close button count as Cancel.
  box.setEscapeButton(cancel);
  dialogs().messageBox(&box);
  // These are custom buttons, so the clicked one is compared by pointer. Whatever is neither Save
  // nor Don't save ends as Cancel, so changes are given up only on a clear answer.
  if (box.clickedButton() == save)
    return CloseAnswer::Save;
  return box.clickedButton() == discard ? CloseAnswer::DontSave : CloseAnswer::Cancel;
}
