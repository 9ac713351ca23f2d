/*
 * Shows the form for a batch job, judges whether it is complete and turns it into a
 * JobConfiguration. The constructor fills the widgets from the settings and the credential store,
 * connects the checks only afterwards and then runs them once by hand. From there on, edits lead
 * back to checkInputValidity, which decides whether OK is enabled. The widgets hold the state:
 * jobConfiguration reads them after the dialog closes and writes the choices back for the next
 * job. Choosers, prompts and the browser sit behind virtual methods, so a subclass can replace the
 * user's answers.
 */
#include "save/jobdialog.h"

#include <algorithm>

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include "environment/environment.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "save/credentialstore.h"
#include "save/dialogstyle.h"
#include "save/recentlist.h"
#include "save/ui_jobdialog.h"
#include "save/vtlsavefilestask.h"

namespace {

constexpr int kRecentCapacity = 10;
// The key of the password in the credential store. Reading and writing must share it, or a stored
// password is not found again.
const char *const kPasswordEntry = "last36PixPassword";
// The text of server entry 2 while no custom host is known. Selecting an entry with this text
// makes askCustomServer prompt for one.
const char *const kCustomServerUnset = "+";

QString picturesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QList<QVariant> comboItems(const QComboBox *combo) {
  QList<QVariant> items;
  for (int i = 0; i < combo->count(); ++i)
    items.append(combo->itemText(i));
  return items;
}

// A text that is not in the list leaves the selection as it is, so a preset that has since been
// renamed or removed falls back to the entry already shown.
void selectText(QComboBox *combo, const QString &text) {
  const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

} // namespace

// The order of the steps matters. The enabling connections are made before loadSettings, so that
// restoring a radio button also switches the fields that belong to it; the validation is connected
// after it.
JobDialog::JobDialog(const QString &folderPath, const QList<PresetGroup *> &presetGroups, bool sourceEditable,
                     QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::JobDialog>()), m_presetGroups(presetGroups) {
  m_ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  m_ui->errorOutRelativePathLabel->hide();
  m_ui->errorOrigRelativePathLabel->hide();
  m_ui->error36PixFormLabel->setText(QStringLiteral(" "));
  // This walks the line edits that exist at the moment of the call, so setupUi has to come first.
  applyDialogStyle(this);
  setAccessibleNames();

  // The slots named on_widget_signal have no connect call here. The setupUi that uic generates
  // connects them by name, so a renamed slot loses its signal without a compile error.
  connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The signal toggled carries the new state, so one connection both enables a control when its
  // radio button is chosen and disables it when another one is.
  connect(m_ui->outSpecifyFolderRadioButton, &QRadioButton::toggled, m_ui->chooseOutputFolderButton,
          &QWidget::setEnabled);
  connect(m_ui->outSpecifyFolderRadioButton, &QRadioButton::toggled, m_ui->lastOutputFoldersComboBox,
          &QWidget::setEnabled);
  connect(m_ui->outRelativeFolderRadioButton, &QRadioButton::toggled, m_ui->outputFolderLineEdit,
          &QWidget::setEnabled);
  connect(m_ui->origSpecifyFolderRadioButton, &QRadioButton::toggled, m_ui->chooseOriginalFolderButton,
          &QWidget::setEnabled);
  connect(m_ui->origSpecifyFolderRadioButton, &QRadioButton::toggled, m_ui->lastOriginalFoldersComboBox,
          &QWidget::setEnabled);
  connect(m_ui->origRelativeFolderRadioButton, &QRadioButton::toggled, m_ui->backupFolderLineEdit,
          &QWidget::setEnabled);
  connect(m_ui->bUpload36pix_CheckBox, &QCheckBox::toggled, this, [this](bool checked) {
    m_ui->upload36pixGroupBox->setVisible(checked);
    fitToContents();
  });
  // The sub-folder names become one folder name each.
  const QRegularExpression pattern = fileNamePattern();
  // The validators keep separators and reserved characters out while the user types, but they
  // accept an empty text and "..". checkInputValidity has to judge the finished name.
  m_ui->outputFolderLineEdit->setValidator(new QRegularExpressionValidator(pattern, this));
  m_ui->backupFolderLineEdit->setValidator(new QRegularExpressionValidator(pattern, this));

  const QString language = Environment::uiLanguage();
  // An entry's index is also its position in m_presetGroups. The preset slot and jobConfiguration
  // both index the list that way, so the box must not be sorted or filtered.
  for (const PresetGroup *group : m_presetGroups)
    m_ui->presetGroupComboBox->addItem(group->name(language));
  loadSettings();

  // This comes after loadSettings because it overrules the stored sub-folder choice: with a fixed
  // source the box is unchecked as well as disabled.
  if (!sourceEditable) {
    m_ui->sourceFolderLineEdit->setEnabled(false);
    m_ui->chooseSourceFolderButton->setEnabled(false);
    m_ui->includeSubfoldersCheckBox->setChecked(false);
    m_ui->includeSubfoldersCheckBox->setEnabled(false);
  }
  m_ui->sourceFolderLineEdit->setText(folderPath);
  // Connecting earlier would run the checks on a half-filled form. It could also open the server
  // prompt from within the constructor, when the stored selection is entry 2 and that entry still
  // reads "+".
  connectValidation();
  m_ui->calcBGCheckBox->setChecked(false);
  m_ui->calcBGCheckBox->hide();
  // Stored choices may be incomplete (a chosen folder gone from its list): OK waits for a whole form.
  checkInputValidity();
  fitToContents();
}

void JobDialog::fitToContents() {
  // The form's own minimum of 650 by 650 never squeezes its rows: the dialog is at least as large as
  // its contents, and its height follows the upload group.
  // Sizes count only once the style sheets have given every row its padding.
  ensurePolished();
  // The layout caches its sizes. Without a fresh calculation the minimum read below could still be
  // the one from before the upload group was shown or hidden.
  layout()->invalidate();
  layout()->activate();
  // The larger value counts in each direction: contents of 700 by 600 give a minimum of 700 by
  // 650.
  const QSize least = layout()->minimumSize().expandedTo(QSize(650, 650));
  setMinimumSize(least);
  // A dialog the user has widened keeps its width, but the height goes back to the minimum, so
  // hiding the upload group shrinks the dialog again.
  resize(std::max(width(), least.width()), least.height());
}

// Defined here because unique_ptr needs the complete Ui::JobDialog to delete it, and the header
// only declares that type.
JobDialog::~JobDialog() = default;

// Derives each accessible name from the object name, so okButton becomes "jobDialog/okButton".
// Renaming a widget in the form therefore changes its accessible name too.
void JobDialog::setAccessibleNames() {
  const QString prefix = QStringLiteral("jobDialog/");
  const QSet<QString> unnamed = {QStringLiteral("error36PixFormLabel"),
                                 QStringLiteral("upload36pixServerButton"),
                                 QStringLiteral("help36pixButton")};
  for (QWidget *child : findChildren<QWidget *>()) {
    const bool named = qobject_cast<QLabel *>(child) || qobject_cast<QLineEdit *>(child) ||
                       qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractButton *>(child);
    // Object names starting with "qt_" belong to widgets that Qt creates inside its own controls;
    // they are no part of this form.
    if (named && !child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")) &&
        !unnamed.contains(child->objectName()))
      child->setAccessibleName(prefix + child->objectName());
  }
}

// The counterpart of storeSettings: both must agree on the keys and on the meaning of the numbers.
// It expects empty folder and server lists, because it appends to them.
void JobDialog::loadSettings() {
  const QSettings settings;
  for (const QVariant &folder : readRecentList(QStringLiteral("lastOriginalFolders"), kRecentCapacity))
    m_ui->lastOriginalFoldersComboBox->addItem(folder.toString());
  for (const QVariant &folder : readRecentList(QStringLiteral("lastOutputFolders"), kRecentCapacity))
    m_ui->lastOutputFoldersComboBox->addItem(folder.toString());
  // The lists have to be filled by now, since the stored folder is looked up among their entries.
  selectChosenFolder(m_ui->lastOriginalFoldersComboBox,
                     settings.value(QStringLiteral("lastChosenOriginalFolder")).toString());
  selectChosenFolder(m_ui->lastOutputFoldersComboBox,
                     settings.value(QStringLiteral("lastChosenOutputFolder")).toString());

  // The position in the array is the stored mode number, the same one outputMode() returns. A
  // number out of range is ignored and leaves the form's initial choice.
  QAbstractButton *outputButtons[] = {m_ui->outSpecifyFolderRadioButton, m_ui->outRelativeFolderRadioButton,
                                      m_ui->outOverwriteRadioButton};
  const int output = settings.value(QStringLiteral("outputMode"), 1).toInt();
  if (output >= 0 && output <= 2)
    outputButtons[output]->setChecked(true);
  // Restored after the output mode, because checking the overwrite button can move this choice.
  // The stored number, in the order of backupMode(), has the last word.
  QAbstractButton *originalButtons[] = {m_ui->origSpecifyFolderRadioButton,
                                        m_ui->origRelativeFolderRadioButton, m_ui->origDeleteRadioButton,
                                        m_ui->origLeaveRadioButton};
  const int backup = settings.value(QStringLiteral("backupMode"), 1).toInt();
  if (backup >= 0 && backup <= 3)
    originalButtons[backup]->setChecked(true);
  m_ui->outputFolderLineEdit->setText(
      settings.value(QStringLiteral("outputFolder"), tr("Corrected")).toString());
  m_ui->backupFolderLineEdit->setText(
      settings.value(QStringLiteral("backupFolder"), tr("Originals")).toString());

  m_ui->includeSubfoldersCheckBox->setChecked(
      settings.value(QStringLiteral("includeSubfolders"), false).toBool());
  m_ui->calcBGCheckBox->setChecked(false);

  // The group goes first: changing it clears and refills the preset box, which would lose a preset
  // selected before it.
  selectText(m_ui->presetGroupComboBox, settings.value(QStringLiteral("chosenPresetGroup")).toString());
  selectText(m_ui->presetComboBox, settings.value(QStringLiteral("chosenPreset")).toString());

  const bool upload = settings.value(QStringLiteral("bUpload36pix"), false).toBool();
  m_ui->bUpload36pix_CheckBox->setChecked(upload);
  // Set directly as well, because toggled is sent only on a change: a box that was already
  // unchecked would leave the group as the form made it.
  m_ui->upload36pixGroupBox->setVisible(upload);

  // The index of an entry is the priority number that goes into the job, so the order of these
  // texts must stay.
  m_ui->upload36pixPriorityComboBox->addItems(
      {QStringLiteral("REGULAR"), QStringLiteral("REWORK"), QStringLiteral("RUSH"), QStringLiteral("DIY")});
  const int priority = settings.value(QStringLiteral("last36PixPriority"), 0).toInt();
  // A box without a selection is stored as -1; the first entry then stays selected.
  if (priority != -1)
    m_ui->upload36pixPriorityComboBox->setCurrentIndex(priority);
  m_ui->upload36pixUserNameLineEdit->setText(settings.value(QStringLiteral("last36PixUserName")).toString());
  QString password;
  QString error;
  const CredentialStore::Status status =
      CredentialStore::instance().readSecret(QLatin1String(kPasswordEntry), &password, &error);
  // A missing entry is normal for a user who has not stored a password, so it passes silently.
  // Other failures are kept in m_storeProblem, and checkInputValidity turns them into a notice on
  // the form.
  if (status == CredentialStore::Ok) {
    m_ui->upload36pixPasswordLineEdit->setText(password);
  } else if (status != CredentialStore::NotFound) {
    m_storeProblem = error;
    qWarning().noquote() << "The 36Pix password cannot be remembered, no credential store answers:" << error;
  }
  m_ui->upload36pixOrderIDLineEdit->setText(settings.value(QStringLiteral("last36PixOrderid")).toString());

  // The two built-in hosts are settings of their own, so that a lab can point them elsewhere.
  m_ui->upload36pixServerComboBox->addItem(
      settings.value(QStringLiteral("s36PixMainServer"), QStringLiteral("upload.36pix.com")).toString());
  m_ui->upload36pixServerComboBox->addItem(
      settings.value(QStringLiteral("s36PixEuropeanServer"), QStringLiteral("eu.upload.36pix.com"))
          .toString());
  // The custom server has to be the third entry: editCustomServer and storeSettings address it as
  // index 2.
  const QString custom =
      settings.value(QStringLiteral("last36PixCustomServer"), QLatin1String(kCustomServerUnset)).toString();
  m_ui->upload36pixServerComboBox->addItem(custom);
  const int server = settings.value(QStringLiteral("last36PixServer"), 0).toInt();
  if (server != -1)
    m_ui->upload36pixServerComboBox->setCurrentIndex(server);
  // While no host is known, selecting the "+" entry already opens the prompt, so the button for
  // changing the host is not needed yet.
  m_ui->upload36pixServerButton->setVisible(custom != QLatin1String(kCustomServerUnset));
}

void JobDialog::selectChosenFolder(QComboBox *folders, const QString &chosen) {
  // With nothing stored, the entry that is already current stays selected.
  if (chosen.isEmpty())
    return;
  int index = folders->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // The list keeps only its last entries, so the folder chosen last time may have dropped off it. Without
  // it no other folder stands selected: a job would write where the user never chose.
  if (index < 0 && QFileInfo(chosen).isDir()) {
    folders->addItem(chosen);
    index = folders->count() - 1;
  }
  // For a folder that is gone from the disk too, the index is still -1. That clears the selection,
  // and checkInputValidity holds OK back for as long as the option needing this folder is chosen.
  folders->setCurrentIndex(index);
}

void JobDialog::connectValidation() {
  for (QLineEdit *edit :
       {m_ui->outputFolderLineEdit, m_ui->backupFolderLineEdit, m_ui->upload36pixUserNameLineEdit,
        m_ui->upload36pixPasswordLineEdit, m_ui->upload36pixOrderIDLineEdit})
    connect(edit, &QLineEdit::textChanged, this, &JobDialog::checkInputValidity);
  // The overwrite, delete and leave buttons are left out because they need no input. Choosing one
  // of them switches off the button chosen before, and if that one needed a folder or a name, its
  // signal runs the check.
  for (QRadioButton *radio : {m_ui->outSpecifyFolderRadioButton, m_ui->outRelativeFolderRadioButton,
                              m_ui->origSpecifyFolderRadioButton, m_ui->origRelativeFolderRadioButton})
    connect(radio, &QRadioButton::toggled, this, &JobDialog::checkInputValidity);
  for (QComboBox *folders : {m_ui->lastOutputFoldersComboBox, m_ui->lastOriginalFoldersComboBox})
    connect(folders, &QComboBox::currentTextChanged, this, &JobDialog::checkInputValidity);
  connect(m_ui->bUpload36pix_CheckBox, &QCheckBox::stateChanged, this, &JobDialog::checkInputValidity);
  connect(m_ui->upload36pixServerComboBox, &QComboBox::currentTextChanged, this, &JobDialog::askCustomServer);
}

// Each flag is true when its option is not chosen or its input is complete, so a field that is not
// in use cannot block OK. For example, an empty order ID counts only while the upload box is
// checked.
void JobDialog::checkInputValidity() {
  // A sub-folder name is one folder name inside the source folder, never "." or "..".
  const auto isFolderName = [](const QString &name) { return VtlSaveFilesTask::isSinglePathComponent(name); };
  m_outputFolderGiven = !m_ui->outSpecifyFolderRadioButton->isChecked() ||
                        !m_ui->lastOutputFoldersComboBox->currentText().isEmpty();
  m_outputNameGiven =
      !m_ui->outRelativeFolderRadioButton->isChecked() || isFolderName(m_ui->outputFolderLineEdit->text());
  m_originalFolderGiven = !m_ui->origSpecifyFolderRadioButton->isChecked() ||
                          !m_ui->lastOriginalFoldersComboBox->currentText().isEmpty();
  m_originalNameGiven =
      !m_ui->origRelativeFolderRadioButton->isChecked() || isFolderName(m_ui->backupFolderLineEdit->text());
  m_uploadFormFilled =
      !m_ui->bUpload36pix_CheckBox->isChecked() || (!m_ui->upload36pixUserNameLineEdit->text().isEmpty() &&
                                                    !m_ui->upload36pixPasswordLineEdit->text().isEmpty() &&
                                                    !m_ui->upload36pixOrderIDLineEdit->text().isEmpty());
  m_ui->okButton->setEnabled(m_outputFolderGiven && m_outputNameGiven && m_originalFolderGiven &&
                             m_originalNameGiven && m_uploadFormFilled);
  // Only the two sub-folder names have error labels. A missing folder shows solely in the disabled
  // OK button.
  m_ui->errorOutRelativePathLabel->setVisible(!m_outputNameGiven);
  m_ui->errorOrigRelativePathLabel->setVisible(!m_originalNameGiven);
  // The label has room for one message. The incomplete form comes first because it blocks OK,
  // while a credential store that does not answer still lets the job run.
  if (!m_uploadFormFilled)
    m_ui->error36PixFormLabel->setText(tr("Please enter your 36 Pix account info and Order ID"));
  else if (!m_storeProblem.isEmpty())
    m_ui->error36PixFormLabel->setText(
        tr("No credential store is available: the password is used for this session only."));
  else
    m_ui->error36PixFormLabel->setText(QStringLiteral(" "));
}

QString JobDialog::chooseFolder(const QString &caption, const QString &startFolder) {
  return QFileDialog::getExistingDirectory(this, caption, startFolder, QFileDialog::ShowDirsOnly);
}

void JobDialog::showFolderNotWritable() {
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("largeMessageBox"));
  box.setText(tr("You don't have write permissions for this folder."));
  box.setInformativeText(tr("Please select a different one."));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

// A cancelled prompt and a confirmed empty one both give an empty text; only the returned flag
// tells them apart.
bool JobDialog::askServerText(QString *text) {
  bool ok = false;
  *text = QInputDialog::getText(this, tr("36Pix server"), tr("Enter custom 36Pix server"), QLineEdit::Normal,
                                QString(), &ok);
  return ok;
}

void JobDialog::openWebPage(const QUrl &url) {
  QDesktopServices::openUrl(url);
}

// Unlike the other two choosers, this one does not test for write access. The line edit is what
// jobConfiguration reads; m_sourceFolder only supplies the absolute path shown in it.
void JobDialog::on_chooseSourceFolderButton_clicked() {
  QString start = m_ui->sourceFolderLineEdit->text();
  if (start.isEmpty())
    start = picturesFolder();
  const QString chosen = chooseFolder(tr("Select Source folder"), start);
  if (chosen.isEmpty())
    return;
  m_sourceFolder = QDir(chosen);
  m_ui->sourceFolderLineEdit->setText(m_sourceFolder.absolutePath());
}

void JobDialog::on_chooseOutputFolderButton_clicked() {
  chooseWritableFolder(m_ui->lastOutputFoldersComboBox, &m_outputFolder);
}

void JobDialog::on_chooseOriginalFolderButton_clicked() {
  chooseWritableFolder(m_ui->lastOriginalFoldersComboBox, &m_originalFolder);
}

// Asks again until the user picks a folder that can be written to or cancels. The combo box
// changes only when a folder passes, and since jobConfiguration reads the combo box, a refused
// folder does not reach the job.
void JobDialog::chooseWritableFolder(QComboBox *folders, QDir *remembered) {
  QString start = folders->currentText();
  if (start.isEmpty())
    start = picturesFolder();
  for (;;) {
    const QString chosen = chooseFolder(tr("Select folder"), start);
    if (chosen.isEmpty())
      return;
    *remembered = QDir(chosen);
    // The clean absolute form, so that one folder given as "D/" or "D/../D" is listed once.
    const QString absolute = remembered->absolutePath();
    if (!isFolderWritable(absolute)) {
      showFolderNotWritable();
      continue;
    }
    // A folder already in the list is selected again instead of being added a second time.
    int index = folders->findText(absolute, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
      folders->addItem(absolute);
      index = folders->count() - 1;
    }
    folders->setCurrentIndex(index);
    return;
  }
}

// The box is cleared before the range check, so that index -1, which means no group, leaves no
// presets of the previous group behind.
void JobDialog::on_presetGroupComboBox_currentIndexChanged(int index) {
  m_ui->presetComboBox->clear();
  if (index < 0 || index >= m_presetGroups.size())
    return;
  const QString language = Environment::uiLanguage();
  for (const QSharedPointer<Preset> &preset : m_presetGroups[index]->presets())
    m_ui->presetComboBox->addItem(preset->name(language));
}

// Overwriting the originals contradicts leaving them in place, so that choice moves to the
// sub-folder and its button is disabled. Unchecking overwrite enables the button again but does
// not restore the earlier choice.
void JobDialog::on_outOverwriteRadioButton_toggled(bool checked) {
  if (checked && m_ui->origLeaveRadioButton->isChecked())
    m_ui->origRelativeFolderRadioButton->setChecked(true);
  m_ui->origLeaveRadioButton->setEnabled(!checked);
}

void JobDialog::on_help36pixButton_clicked() {
  const QString page = QStringLiteral("/assets/redirect/v3-help-36pix.html");
  QString base = QSettings().value(QStringLiteral("sHelpBaseUrl")).toString().trimmed();
  // The page path begins with a slash, so all trailing ones are taken off the base; a base ending
  // in two slashes loses both.
  while (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  const QUrl url(base + page);
  // Only a web page of the configured help site is opened.
  if (base.isEmpty() || url.scheme().toLower() != QLatin1String("https")) {
    qWarning().noquote() << "No https help site is set (sHelpBaseUrl); the 36Pix help page is not opened";
    return;
  }
  openWebPage(url);
}

// fromUserInput supplies a missing scheme, so a bare host name and a full address both work;
// scheme, port and path are dropped. An absolute local path is a valid URL without a host and
// gives an empty string as well.
QString JobDialog::serverHost(const QString &text) {
  const QUrl url = QUrl::fromUserInput(text.trimmed());
  return url.isValid() ? url.host() : QString();
}

bool JobDialog::editCustomServer() {
  QString text;
  const bool confirmed = askServerText(&text);
  const QString host = serverHost(text);
  if (confirmed && !host.isEmpty()) {
    // If entry 2 is the current one, its text change can call askCustomServer again. The text is
    // no longer "+" by then, so that call returns at once.
    m_ui->upload36pixServerComboBox->setItemText(2, host);
    return true;
  }
  // After a cancel or an unusable text, entry 2 keeps its text and the selection moves to the
  // second built-in host. Otherwise "+" could stay selected and reach the job as a server name.
  m_ui->upload36pixServerComboBox->setCurrentIndex(1);
  return false;
}

// Runs for every change of the server text, but only the "+" entry leads to a prompt.
void JobDialog::askCustomServer(const QString &text) {
  if (text != QLatin1String(kCustomServerUnset))
    return;
  if (editCustomServer() && m_ui->upload36pixServerComboBox->currentIndex() == 2)
    m_ui->upload36pixServerButton->show();
}

// Once entry 2 holds a host, selecting it no longer prompts, so this button is the way to change
// it. The selection stays where it is when a new host is accepted.
void JobDialog::on_upload36pixServerButton_clicked() {
  editCustomServer();
}

// These numbers are stored in the settings and carried in the job, so they must match the array in
// loadSettings and the cases in JobSaveFilesTask. Overwrite is the remaining case and is not
// tested for.
int JobDialog::outputMode() const {
  if (m_ui->outSpecifyFolderRadioButton->isChecked())
    return 0;
  return m_ui->outRelativeFolderRadioButton->isChecked() ? 1 : 2;
}

// Follows the same rule as outputMode. Here the remaining case is 3, which leaves the originals
// alone.
int JobDialog::backupMode() const {
  if (m_ui->origSpecifyFolderRadioButton->isChecked())
    return 0;
  if (m_ui->origRelativeFolderRadioButton->isChecked())
    return 1;
  return m_ui->origDeleteRadioButton->isChecked() ? 2 : 3;
}

// The meaning depends on the mode: a whole path for 0, a single folder name for 1, empty for 2. A
// text left in a field that is not in use stays out of the job.
QString JobDialog::outputFolder() const {
  switch (outputMode()) {
  case 0:
    return m_ui->lastOutputFoldersComboBox->currentText();
  case 1:
    return m_ui->outputFolderLineEdit->text();
  default:
    return QString();
  }
}

QString JobDialog::backupFolder() const {
  switch (backupMode()) {
  case 0:
    return m_ui->lastOriginalFoldersComboBox->currentText();
  case 1:
    return m_ui->backupFolderLineEdit->text();
  default:
    return QString();
  }
}

// To be called after the dialog was accepted: it stores the settings as a side effect, so a call
// after Cancel would keep choices the user gave up.
JobConfiguration JobDialog::jobConfiguration() {
  JobConfiguration job;
  job.sourceFolder = QDir(m_ui->sourceFolderLineEdit->text());
  job.includeSubfolders = m_ui->includeSubfoldersCheckBox->isChecked();
  const int group = m_ui->presetGroupComboBox->currentIndex();
  // The preset is looked up by its displayed name, so the language must be the one the box was
  // filled with. Without a valid group the job keeps a null preset.
  if (group >= 0 && group < m_presetGroups.size())
    job.preset =
        m_presetGroups[group]->findPreset(m_ui->presetComboBox->currentText(), Environment::uiLanguage());
  job.outputMode = outputMode();
  job.outputFolder = outputFolder();
  job.backupMode = backupMode();
  job.backupFolder = backupFolder();
  job.upload36pix = m_ui->bUpload36pix_CheckBox->isChecked();
  job.uploadConfiguration.userName = m_ui->upload36pixUserNameLineEdit->text();
  job.uploadConfiguration.password = m_ui->upload36pixPasswordLineEdit->text();
  job.uploadConfiguration.orderId = m_ui->upload36pixOrderIDLineEdit->text();
  // A box without a selection reports -1, which becomes 0, "REGULAR".
  job.uploadConfiguration.priority = std::max(0, m_ui->upload36pixPriorityComboBox->currentIndex());
  job.uploadConfiguration.server = m_ui->upload36pixServerComboBox->currentText();
  job.calcBG = m_ui->calcBGCheckBox->isChecked();
  storeSettings();
  return job;
}

void JobDialog::storeSettings() {
  writeRecentList(kRecentCapacity, comboItems(m_ui->lastOriginalFoldersComboBox),
                  QStringLiteral("lastOriginalFolders"));
  writeRecentList(kRecentCapacity, comboItems(m_ui->lastOutputFoldersComboBox),
                  QStringLiteral("lastOutputFolders"));
  QSettings settings;
  settings.setValue(QStringLiteral("lastChosenOriginalFolder"),
                    m_ui->lastOriginalFoldersComboBox->currentText());
  settings.setValue(QStringLiteral("lastChosenOutputFolder"), m_ui->lastOutputFoldersComboBox->currentText());
  settings.setValue(QStringLiteral("outputMode"), outputMode());
  // Takes the field itself rather than outputFolder(), which is empty in mode 2, so a typed name
  // survives a session that used another mode. The backup name below is handled alike.
  settings.setValue(QStringLiteral("outputFolder"), m_ui->outputFolderLineEdit->text());
  settings.setValue(QStringLiteral("backupMode"), backupMode());
  settings.setValue(QStringLiteral("backupFolder"), m_ui->backupFolderLineEdit->text());
  settings.setValue(QStringLiteral("includeSubfolders"), m_ui->includeSubfoldersCheckBox->isChecked());
  settings.setValue(QStringLiteral("calcBG"), m_ui->calcBGCheckBox->isChecked());
  settings.setValue(QStringLiteral("chosenPresetGroup"), m_ui->presetGroupComboBox->currentText());
  settings.setValue(QStringLiteral("chosenPreset"), m_ui->presetComboBox->currentText());
  settings.setValue(QStringLiteral("bUpload36pix"), m_ui->bUpload36pix_CheckBox->isChecked());
  settings.setValue(QStringLiteral("last36PixPriority"), m_ui->upload36pixPriorityComboBox->currentIndex());
  settings.setValue(QStringLiteral("last36PixUserName"), m_ui->upload36pixUserNameLineEdit->text());
  settings.setValue(QStringLiteral("last36PixOrderid"), m_ui->upload36pixOrderIDLineEdit->text());
  settings.setValue(QStringLiteral("last36PixServer"), m_ui->upload36pixServerComboBox->currentIndex());
  // Written whichever server is selected, so a custom host outlasts a job sent to a built-in one.
  // Without a host this stores "+" again.
  settings.setValue(QStringLiteral("last36PixCustomServer"), m_ui->upload36pixServerComboBox->itemText(2));
  QString error;
  const CredentialStore::Status status = CredentialStore::instance().writeSecret(
      QLatin1String(kPasswordEntry), m_ui->upload36pixPasswordLineEdit->text(), &error);
  // A failure is only logged: the job record already holds the password, so this session goes on
  // without it being remembered.
  if (status != CredentialStore::Ok)
    qWarning().noquote() << "The 36Pix password was not stored:" << error;
}

// Tries to create a file instead of reading permission flags, which may not tell the truth on
// network drives or under access control lists. Qt adds random characters to the name, so an
// existing "test-file" is not touched.
bool JobDialog::isFolderWritable(const QString &folderPath) {
  if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir())
    return false;
  QTemporaryFile probe(QDir::toNativeSeparators(folderPath + QLatin1Char('/') + QStringLiteral("test-file")));
  return probe.open();
}
