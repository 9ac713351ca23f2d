#pragma once

#include <QDialog>
#include <QList>

#include "model/document/vtlimage.h"
#include "save/savedialogoptions.h"

// The modal save dialog: confirming stores the options, closes the dialog and then asks for the save.
class SaveFileDialog : public QDialog {
  Q_OBJECT

public:
  SaveFileDialog(const QList<SharedVtlImage> &images, QWidget *parent);

  // The options the dialog stored last, read from the settings.
  static SaveDialogOptions loadSaveOptions();

signals:
  void requestSaveImages(SaveDialogOptions options, QList<SharedVtlImage> images);

private:
  void save();

  QList<SharedVtlImage> m_images;
};
