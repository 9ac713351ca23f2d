#include "save/savefiledialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

SaveFileDialog::SaveFileDialog(const QList<SharedVtlImage> &images, QWidget *parent)
    : QDialog(parent), m_images(images) {
  setObjectName(QStringLiteral("SaveFileDialog"));
  setWindowTitle(tr("Save"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Photos to save: %1").arg(images.size()), this));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &SaveFileDialog::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SaveDialogOptions SaveFileDialog::loadSaveOptions() {
  const QSettings settings;
  SaveDialogOptions options;
  options.iSaveLocationOption = settings.value(QStringLiteral("iSaveLocationOption"), 0).toInt();
  options.bSubFolder = settings.value(QStringLiteral("bSubFolder"), false).toBool();
  options.iPresetFileNameOption = settings.value(QStringLiteral("iPresetFileNameOption"), 0).toInt();
  options.iOverwriteMode = settings.value(QStringLiteral("iOverwriteMode"), 0).toInt();
  options.iSaveTypeOption = settings.value(QStringLiteral("iSaveTypeOption"), 0).toInt();
  options.iSaveColorSpaceOption = settings.value(QStringLiteral("iSaveColorSpaceOption"), 0).toInt();
  options.sSubfolder = settings.value(QStringLiteral("sSubfolder")).toString();
  options.sCustomName = settings.value(QStringLiteral("sCustomName")).toString();
  options.sCustomSaveLocation = settings.value(QStringLiteral("sCustomSaveLocation")).toString();
  return options;
}

void SaveFileDialog::save() {
  QSettings().setValue(QStringLiteral("bShouldUsePreservedSettings"), true);
  const SaveDialogOptions options = loadSaveOptions();
  accept();
  emit requestSaveImages(options, m_images);
}
