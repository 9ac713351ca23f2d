#pragma once

#include <memory>

#include <QDialog>
#include <QFileInfo>
#include <QList>

#include "document/vtlimage.h"
#include "save/savedialogoptions.h"

namespace Ui {
class SaveFileDialog;
}

// The modal save dialog: where, under which name and in which form the photos are written. Save stores
// the choices, closes the dialog and then asks for the save; the dialog itself writes nothing.
class SaveFileDialog : public QDialog {
  Q_OBJECT

public:
  SaveFileDialog(const QList<SharedVtlImage> &images, QWidget *parent);
  ~SaveFileDialog() override;

  // The options the dialog stored last, read from the settings.
  static SaveDialogOptions loadSaveOptions();
  // Stores the options and the dialog's custom folders, and asks for their use without the dialog.
  void storeSettings(const SaveDialogOptions &options);

  // 0 JPEG only, 1 other only, 2 RAW only, 3 JPEG and other, 4 JPEG and RAW, 5 all three, 6 RAW and other.
  static int photoMix(const QList<SharedVtlImage> &images);

signals:
  void requestSaveImages(SaveDialogOptions saveOptions, QList<SharedVtlImage> images);

private slots:
  void saveLocationIndexChanged(int index);
  void customSaveLocationButtonClicked(bool checked);
  void predefinedFileNameOptionsIndexChanged(int index);
  void saveButtonClicked(bool checked);

protected:
  // The folder picked in the folder chooser, empty when none was.
  virtual QString chooseExistingFolder(const QString &startFolder);

private:
  void loadSettings();
  void fillFileTypes(int storedType);
  void updateExample();
  void chooseFolder();
  void updateSaveEnabled();

  std::unique_ptr<Ui::SaveFileDialog> m_ui;
  QList<SharedVtlImage> m_images;
  QFileInfo m_firstFile;
  int m_photoMix = 0;
};
