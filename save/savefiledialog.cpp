/*
 * Fills the save dialog from the settings, keeps its controls consistent while the user edits, and
 * hands the choices on when Save is pressed. The constructor works out the photo mix, restores the
 * stored choices and only then connects the signals, so each later change runs through a slot that
 * updates the example name or the Save button. saveButtonClicked gathers the widgets into a
 * SaveDialogOptions, stores it, closes the dialog and emits it with the photos. loadSaveOptions
 * reads the same keys back without any dialog, so both sides must agree on key names and codes.
 */
#include "save/savefiledialog.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStandardPaths>

#include "environment/environment.h"
#include "save/dialogstyle.h"
#include "save/recentlist.h"
#include "save/ui_savefiledialog.h"
#include "save/vtlsavefilestask.h"

namespace {

const char *const kCustomFolders = "customSaveLocations";
constexpr int kCustomFolderCapacity = 10;
constexpr int kExampleWidth = 300;

} // namespace

SaveFileDialog::SaveFileDialog(const QList<SharedVtlImage> &images, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SaveFileDialog>()), m_images(images) {
  m_ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  if (!images.isEmpty())
    m_firstFile = QFileInfo(images.first()->filePath());
  m_ui->fileCountLabel->setText(tr("Saving %n photo(s):", nullptr, images.size()));
  applyDialogStyle(this);
  // Must be set before loadSettings, whose fillFileTypes offers file types according to it.
  m_photoMix = photoMix(images);

  // The row number is itself the stored colour space code, 0 to 5, so the order of these entries
  // must not change.
  m_ui->outputColorSpaceComboBox->clear();
  const QString same = tr("Same as original");
  m_ui->outputColorSpaceComboBox->addItems({QStringLiteral("sRGB"), QStringLiteral("ProPhoto"),
                                            QStringLiteral("Adobe RGB"), same + QStringLiteral(" / sRGB"),
                                            same + QStringLiteral(" / ProPhoto"),
                                            same + QStringLiteral(" / Adobe RGB")});
  m_ui->sizeReductionOptions->clear();
  m_ui->sizeReductionOptions->addItems({tr("10 megapixels"), tr("5 megapixels"), tr("2 megapixels"),
                                        tr("1 megapixel"), tr("For Facebook"), tr("For Email")});
  // Restoring comes before the connections below: with "custom" stored and no folder known,
  // saveLocationIndexChanged would otherwise open the folder chooser from inside the constructor.
  // For the same reason loadSettings sets the enabled states itself, and the example and the Save
  // button are updated by direct calls.
  loadSettings();
  updateExample();

  connect(m_ui->saveButton, &QPushButton::clicked, this, &SaveFileDialog::saveButtonClicked);
  connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_ui->choose, &QPushButton::clicked, this, &SaveFileDialog::customSaveLocationButtonClicked);
  connect(m_ui->fileNamePredefinedOptions, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &SaveFileDialog::predefinedFileNameOptionsIndexChanged);
  connect(m_ui->saveLocation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &SaveFileDialog::saveLocationIndexChanged);
  connect(m_ui->customFileName, &QLineEdit::textChanged, this, &SaveFileDialog::updateExample);
  connect(m_ui->putInSubFolder, &QCheckBox::toggled, m_ui->customSubfolderName, &QWidget::setEnabled);
  connect(m_ui->reduceSize, &QCheckBox::toggled, m_ui->sizeReductionOptions, &QWidget::setEnabled);
  connect(m_ui->saveFileType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &SaveFileDialog::updateExample);

  const QRegularExpression pattern = fileNamePattern();
  m_ui->customFileName->setValidator(new QRegularExpressionValidator(pattern, this));
  m_ui->customSubfolderName->setValidator(new QRegularExpressionValidator(pattern, this));
  updateSaveEnabled();
}

SaveFileDialog::~SaveFileDialog() = default;

// Goes by the lower-cased suffix alone and opens no file. For a.JPG, b.jpeg and one RAW photo,
// jpeg and raw are set and the result is 4. An empty list gives 1, as if there were only other
// files.
int SaveFileDialog::photoMix(const QList<SharedVtlImage> &images) {
  bool jpeg = false;
  bool raw = false;
  bool other = false;
  for (const SharedVtlImage &image : images) {
    const QString suffix = QFileInfo(image->filePath()).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
      jpeg = true;
    else if (Environment::isRawExtension(suffix))
      raw = true;
    else
      other = true;
  }
  if (raw)
    return jpeg ? (other ? 5 : 4) : (other ? 6 : 2);
  if (jpeg)
    return other ? 3 : 0;
  return 1;
}

// Each value falls back to a default when its key is missing. The folders arrive oldest first, so
// the newest is the last row of the box, the order in which storeSettings hands them back.
void SaveFileDialog::loadSettings() {
  const QSettings settings;
  m_ui->saveLocation->setCurrentIndex(settings.value(QStringLiteral("iSaveLocationOption"), 0).toInt());
  for (const QVariant &folder : readRecentList(QLatin1String(kCustomFolders), kCustomFolderCapacity))
    m_ui->customSaveLocation->addItem(folder.toString());
  const QString stored = settings.value(QStringLiteral("sCustomSaveLocation")).toString();
  if (!stored.isEmpty()) {
    // A stored folder missing from the list would otherwise leave another folder selected.
    int index = m_ui->customSaveLocation->findText(stored);
    if (index < 0) {
      m_ui->customSaveLocation->addItem(stored);
      index = m_ui->customSaveLocation->count() - 1;
    }
    m_ui->customSaveLocation->setCurrentIndex(index);
  }
  const bool custom = m_ui->saveLocation->currentIndex() == 1;
  m_ui->customSaveLocation->setEnabled(custom);
  m_ui->choose->setEnabled(custom);

  m_ui->putInSubFolder->setChecked(settings.value(QStringLiteral("bSubFolder"), false).toBool());
  m_ui->customSubfolderName->setText(
      settings.value(QStringLiteral("sSubfolder"), tr("Corrected")).toString());
  m_ui->customSubfolderName->setEnabled(m_ui->putInSubFolder->isChecked());

  m_ui->fileNamePredefinedOptions->setCurrentIndex(
      settings.value(QStringLiteral("iPresetFileNameOption"), 0).toInt());
  m_ui->customFileName->setText(settings.value(QStringLiteral("sCustomName")).toString());
  const bool customName = m_ui->fileNamePredefinedOptions->currentIndex() != 0;
  m_ui->customFileName->setEnabled(customName);
  m_ui->customLabel->setEnabled(customName);

  // Any code other than 1 or 2 selects replace, so one radio button is checked even for an unknown
  // stored value.
  const int overwrite = settings.value(QStringLiteral("iOverwriteMode"), 0).toInt();
  (overwrite == 1   ? m_ui->radioKeepBoth
   : overwrite == 2 ? m_ui->radioStop
                    : m_ui->radioReplaceExisting)
      ->setChecked(true);

  // With nothing stored, -1 matches no entry and the first type offered for this mix is taken:
  // 16-bit TIFF for RAW photos only, JPEG otherwise.
  fillFileTypes(settings.value(QStringLiteral("iSaveTypeOption"), -1).toInt());
  // A code out of range is ignored, since such an index would leave the box with nothing selected.
  const int colorSpace = settings.value(QStringLiteral("iSaveColorSpaceOption"), 0).toInt();
  if (colorSpace >= 0 && colorSpace <= 5)
    m_ui->outputColorSpaceComboBox->setCurrentIndex(colorSpace);
  m_ui->reduceSize->setChecked(settings.value(QStringLiteral("bResize"), false).toBool());
  m_ui->sizeReductionOptions->setCurrentIndex(settings.value(QStringLiteral("iResizeMode"), 0).toInt());
  m_ui->sizeReductionOptions->setEnabled(m_ui->reduceSize->isChecked());
}

// The type code travels as item data because the rows differ with the mix: row 0 is code 2 for RAW
// photos only, but code 0 otherwise. Readers must therefore use currentData(), not the index. A
// stored type that this mix does not offer falls back to row 0; a stored 4 with only JPEG photos
// becomes JPEG.
void SaveFileDialog::fillFileTypes(int storedType) {
  QComboBox *types = m_ui->saveFileType;
  types->clear();
  const QString tiff8 = QStringLiteral("TIFF 8bpp");
  if (m_photoMix == 2) {
    types->addItem(QStringLiteral("TIFF 16bpp"), 2);
    types->addItem(tiff8, 1);
    types->addItem(QStringLiteral("JPEG"), 0);
  } else {
    types->addItem(QStringLiteral("JPEG"), 0);
    types->addItem(tiff8, 1);
    // Mixes 4 to 6 are those that hold RAW photos together with other kinds; only there does a
    // separate type for RAW make sense.
    if (m_photoMix >= 4) {
      types->addItem(tr("RAW to TIFF 16bpp, others to JPEG"), 4);
      types->addItem(tr("RAW to Tiff 8bpp, others to JPEG"), 3);
    }
  }
  const int index = types->findData(storedType);
  types->setCurrentIndex(index >= 0 ? index : 0);
}

void SaveFileDialog::updateExample() {
  const int pattern = m_ui->fileNamePredefinedOptions->currentIndex();
  const QString custom = m_ui->customFileName->text();
  // The extension the save task will give the first photo.
  const QString extension =
      VtlSaveFilesTask::extensionFor(m_ui->saveFileType->currentData().toInt(), m_firstFile.suffix());
  // Only the last suffix is cut off, so "trip.day1.jpg" keeps "trip.day1" as its base.
  const QString base = m_firstFile.completeBaseName();
  QString example;
  if (pattern == 1)
    example = custom + QStringLiteral("1.") + extension;
  else if (pattern == 2)
    example = base + custom + QLatin1Char('.') + extension;
  else
    example = base + QStringLiteral("_Vantelo.") + extension;
  // Shortening in the middle keeps the start of the name and its extension in view; the tooltip
  // has the whole name.
  const QFontMetrics metrics(m_ui->exampleFileName->font());
  m_ui->exampleFileName->setText(metrics.elidedText(example, Qt::ElideMiddle, kExampleWidth));
  m_ui->exampleFileName->setToolTip(example);
}

void SaveFileDialog::predefinedFileNameOptionsIndexChanged(int index) {
  const bool custom = index == 1 || index == 2;
  m_ui->customFileName->setEnabled(custom);
  m_ui->customLabel->setEnabled(custom);
  updateExample();
}

// Choosing "custom" with no folder listed asks for one at once. If the user cancels, chooseFolder
// sets the index back to 0, which enters this slot again and disables the folder controls before
// the outer call goes on. That is why the last step reads the widgets and not the index passed in.
void SaveFileDialog::saveLocationIndexChanged(int index) {
  const bool custom = index == 1;
  m_ui->customSaveLocation->setEnabled(custom);
  m_ui->choose->setEnabled(custom);
  if (custom && m_ui->customSaveLocation->count() == 0)
    chooseFolder();
  updateSaveEnabled();
}

void SaveFileDialog::customSaveLocationButtonClicked(bool) {
  if (m_ui->saveLocation->currentIndex() == 1)
    chooseFolder();
  else
    m_ui->saveLocation->setCurrentIndex(1);
}

QString SaveFileDialog::chooseExistingFolder(const QString &startFolder) {
  return QFileDialog::getExistingDirectory(this, tr("Select a directory"), startFolder,
                                           QFileDialog::ShowDirsOnly);
}

void SaveFileDialog::chooseFolder() {
  QString start = m_ui->customSaveLocation->currentText();
  if (start.isEmpty())
    start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString folder = chooseExistingFolder(start);
  // An empty folder means the chooser was cancelled. The earlier choice then stands if any folder
  // is listed; otherwise the location returns to the photo's own folder.
  if (!folder.isEmpty()) {
    // A folder already listed gets a second row here, and findText selects the first of the two.
    // Such duplicates last only as long as the dialog, as writeRecentList stores each value once.
    m_ui->customSaveLocation->addItem(folder);
    m_ui->customSaveLocation->setCurrentIndex(m_ui->customSaveLocation->findText(folder));
  } else if (m_ui->customSaveLocation->count() == 0) {
    m_ui->saveLocation->setCurrentIndex(0);
  }
  // The folder box has no connection of its own to this check, so it has to be called after its
  // content changes.
  updateSaveEnabled();
}

void SaveFileDialog::updateSaveEnabled() {
  // "Custom" without a folder would have nowhere to write.
  m_ui->saveButton->setEnabled(m_ui->saveLocation->currentIndex() != 1 ||
                               !m_ui->customSaveLocation->currentText().isEmpty());
}

// Codes are returned as stored, without a range check. The defaults matter only until
// storeSettings has run, since it writes every key read here.
SaveDialogOptions SaveFileDialog::loadSaveOptions() {
  const QSettings settings;
  SaveDialogOptions options;
  options.saveLocationOption = settings.value(QStringLiteral("iSaveLocationOption"), 0).toInt();
  options.subFolder = settings.value(QStringLiteral("bSubFolder"), false).toBool();
  options.presetFileNameOption = settings.value(QStringLiteral("iPresetFileNameOption"), 0).toInt();
  options.overwriteMode = settings.value(QStringLiteral("iOverwriteMode"), 0).toInt();
  options.saveTypeOption = settings.value(QStringLiteral("iSaveTypeOption"), 0).toInt();
  options.saveColorSpaceOption = settings.value(QStringLiteral("iSaveColorSpaceOption"), 0).toInt();
  options.customSaveLocation = settings.value(QStringLiteral("sCustomSaveLocation")).toString();
  options.subfolder = settings.value(QStringLiteral("sSubfolder")).toString();
  options.customName = settings.value(QStringLiteral("sCustomName")).toString();
  options.exportOptions.resize = settings.value(QStringLiteral("bResize"), false).toBool();
  options.exportOptions.sizeMode = settings.value(QStringLiteral("iResizeMode"), 0).toInt();
  options.exportOptions.quality = settings.value(QStringLiteral("fJpegQuality"), 0.0f).toFloat();
  // The colour space is held in two places but stored under one key, so the copy in the export
  // options is set from it here, as saveButtonClicked also does.
  options.exportOptions.colorSpaceOption = options.saveColorSpaceOption;
  return options;
}

void SaveFileDialog::storeSettings(const SaveDialogOptions &options) {
  {
    // Lives only to the end of this block, so it is gone before writeRecentList opens its own
    // QSettings.
    QSettings settings;
    settings.setValue(QStringLiteral("iSaveLocationOption"), options.saveLocationOption);
    settings.setValue(QStringLiteral("sCustomSaveLocation"), options.customSaveLocation);
    settings.setValue(QStringLiteral("bSubFolder"), options.subFolder);
    settings.setValue(QStringLiteral("sSubfolder"), options.subfolder);
    settings.setValue(QStringLiteral("iPresetFileNameOption"), options.presetFileNameOption);
    settings.setValue(QStringLiteral("sCustomName"), options.customName);
    settings.setValue(QStringLiteral("iOverwriteMode"), options.overwriteMode);
    settings.setValue(QStringLiteral("iSaveTypeOption"), options.saveTypeOption);
    settings.setValue(QStringLiteral("iSaveColorSpaceOption"), options.saveColorSpaceOption);
    settings.setValue(QStringLiteral("bResize"), options.exportOptions.resize);
    settings.setValue(QStringLiteral("iResizeMode"), options.exportOptions.sizeMode);
    settings.setValue(QStringLiteral("fJpegQuality"), options.exportOptions.quality);
    // Set on every store; saveButtonClicked turns it off again afterwards when the user did not
    // ask to keep the settings.
    settings.setValue(QStringLiteral("bShouldUsePreservedSettings"), true);
  }
  QList<QVariant> folders;
  for (int i = 0; i < m_ui->customSaveLocation->count(); ++i)
    folders.append(m_ui->customSaveLocation->itemText(i));
  // The current folder is the newest.
  const QString current = m_ui->customSaveLocation->currentText();
  // Moving the current folder to the end makes it the newest: with A, B, C listed and B current,
  // the list becomes A, C, B and B is stored at index 0. When more than ten folders are listed,
  // the oldest are dropped and the current one stays.
  if (!current.isEmpty()) {
    folders.removeAll(current);
    folders.append(current);
  }
  writeRecentList(kCustomFolderCapacity, folders, QLatin1String(kCustomFolders));
}

void SaveFileDialog::saveButtonClicked(bool) {
  SaveDialogOptions options;
  options.saveLocationOption = m_ui->saveLocation->currentIndex();
  options.subFolder = m_ui->putInSubFolder->isChecked();
  options.presetFileNameOption = m_ui->fileNamePredefinedOptions->currentIndex();
  // Replace is the fallback when neither of the other two buttons is checked, matching how
  // loadSettings reads the code.
  options.overwriteMode = m_ui->radioKeepBoth->isChecked() ? 1 : m_ui->radioStop->isChecked() ? 2 : 0;
  options.saveTypeOption = m_ui->saveFileType->currentData().toInt();
  options.saveColorSpaceOption = m_ui->outputColorSpaceComboBox->currentIndex();
  options.customSaveLocation = m_ui->customSaveLocation->currentText();
  options.subfolder = m_ui->customSubfolderName->text();
  options.customName = m_ui->customFileName->text();
  options.exportOptions.resize = m_ui->reduceSize->isChecked();
  options.exportOptions.sizeMode = m_ui->sizeReductionOptions->currentIndex();
  // The quality is a fixed value and not read from a control; storing it lets loadSaveOptions
  // return the same one.
  options.exportOptions.quality = 0.93f;
  options.exportOptions.colorSpaceOption = options.saveColorSpaceOption;
  storeSettings(options);
  // Has to follow storeSettings, which sets this flag to true. The choices themselves are stored
  // either way, so the next dialog starts with them; only their use without the dialog is switched
  // off.
  if (!m_ui->saveSettings->isChecked())
    QSettings().setValue(QStringLiteral("bShouldUsePreservedSettings"), false);
  // accept() hides the dialog and asks its modal loop to end, but that loop returns only after
  // this slot does, so directly connected receivers have run by the time exec() returns.
  accept();
  emit requestSaveImages(options, m_images);
}
