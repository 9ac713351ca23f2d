/*
 * Tests the job dialog by driving its widgets, found by object name, without ever showing it.
 * ScriptedJobDialog answers the folder and server prompts from lists, so answers must be queued
 * before the click or selection that asks for them. JobDialogTest supplies two preset groups and a
 * credential store kept in memory. Calling jobConfiguration() both returns the record and stores
 * the choices, which a second dialog built in the same test then reads back through QSettings and
 * the store.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>

#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "save/jobdialog.h"
#include "save/recentlist.h"
#include "tests/save/memorycredentialstore.h"
#include "tests/save/savefixture.h"

namespace {

// The dialog with scripted answers in place of its choosers and input boxes.
class ScriptedJobDialog : public JobDialog {
public:
  using JobDialog::JobDialog;
  // Taken from the front, one for each time the chooser opens; once the list is empty, the chooser
  // counts as cancelled.
  QStringList folderAnswers;
  QStringList serverAnswers; // an empty string cancels
  int notWritableShown = 0;

  // The lookup needs both the object name and the widget type to match, so renaming a widget in
  // the dialog means changing the tests too.
  template <typename T> T *child(const char *name) { return findChild<T *>(QLatin1String(name)); }

protected:
  QString chooseFolder(const QString &, const QString &) override {
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
  }
  // Counts the refusals instead of opening a message that would wait for a user.
  void showFolderNotWritable() override { ++notWritableShown; }
  bool askServerText(QString *text) override {
    *text = serverAnswers.isEmpty() ? QString() : serverAnswers.takeFirst();
    // False means cancelled, whether the scripted answer was empty or none was left.
    return !text->isEmpty();
  }
};

// Holds what has to outlive a single dialog: the passwords and the preset groups. Tests can
// therefore close one dialog and open another on the same stored state.
class JobDialogTest : public SaveTest {
protected:
  void SetUp() override {
    SaveTest::SetUp();
    // The store gets a pointer to m_secrets, so tests can look into the map directly and its
    // contents survive a change of dialog.
    CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>(&m_secrets));
    m_portraits.setName(QStringLiteral("Portraits"), QStringLiteral("en"));
    m_portraits.setPresets({preset("Soft"), preset("Studio")});
    m_outdoor.setName(QStringLiteral("Outdoor"), QStringLiteral("en"));
    m_outdoor.setPresets({preset("Beach"), preset("Snow")});
  }
  // Removes the store before m_secrets, which it points to, is destroyed with the fixture.
  void TearDown() override { CredentialStore::setInstance(nullptr); }

  static QSharedPointer<Preset> preset(const char *name) {
    QSharedPointer<Preset> preset(new Preset());
    preset->setNames({{QStringLiteral("en"), QLatin1String(name)}});
    return preset;
  }

  // The dialog receives pointers to the fixture's own groups and so must not outlive them; a
  // test's local unique_ptr is gone before the fixture is.
  std::unique_ptr<ScriptedJobDialog> dialog(bool sourceEditable = true) {
    return std::make_unique<ScriptedJobDialog>(path("S"), QList<PresetGroup *>{&m_portraits, &m_outdoor},
                                               sourceEditable);
  }

  // Joins the contents of the files below the config folder, so a test can search what really
  // reached the disk. Call QSettings().sync() first, since QSettings may still hold changes in
  // memory.
  QString settingsText() const {
    QDirIterator it(path("config"), QDir::Files, QDirIterator::Subdirectories);
    QByteArray all;
    while (it.hasNext())
      all += contents(it.next());
    return QString::fromUtf8(all);
  }

  QMap<QString, QString> m_secrets;
  PresetGroup m_portraits;
  PresetGroup m_outdoor;
};

TEST_F(JobDialogTest, OpensWithTheDefaultsWhenNothingIsStored) {
  auto d = dialog();
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Session Configuration"));
  EXPECT_GE(d->minimumWidth(), 650);
  EXPECT_GE(d->minimumHeight(), 650);
  // Every row gets at least its own height.
  EXPECT_GE(d->height(), d->layout()->minimumSize().height());
  EXPECT_EQ(d->child<QLineEdit>("sourceFolderLineEdit")->text(), path("S"));
  EXPECT_TRUE(d->child<QRadioButton>("outRelativeFolderRadioButton")->isChecked());
  EXPECT_TRUE(d->child<QRadioButton>("origRelativeFolderRadioButton")->isChecked());
  EXPECT_EQ(d->child<QLineEdit>("outputFolderLineEdit")->text(), QStringLiteral("Corrected"));
  EXPECT_EQ(d->child<QLineEdit>("backupFolderLineEdit")->text(), QStringLiteral("Originals"));
  // The chooser button belongs to the specified folder mode, and the dialog opens in the relative
  // one.
  EXPECT_FALSE(d->child<QPushButton>("chooseOutputFolderButton")->isEnabled());
  EXPECT_FALSE(d->child<QCheckBox>("includeSubfoldersCheckBox")->isChecked());
  EXPECT_FALSE(d->child<QCheckBox>("bUpload36pix_CheckBox")->isChecked());
  // isHidden() reports whether the widget itself was hidden. isVisible() would be false for all
  // widgets here, because the dialog is never shown.
  EXPECT_TRUE(d->child<QGroupBox>("upload36pixGroupBox")->isHidden());
  EXPECT_TRUE(d->child<QCheckBox>("calcBGCheckBox")->isHidden());
  EXPECT_EQ(d->child<QComboBox>("upload36pixPriorityComboBox")->currentText(), QStringLiteral("REGULAR"));
  QComboBox *servers = d->child<QComboBox>("upload36pixServerComboBox");
  EXPECT_EQ(servers->currentIndex(), 0);
  // The third entry is the place for a custom server and reads "+" until one has been entered.
  EXPECT_EQ(servers->itemText(2), QStringLiteral("+"));
  EXPECT_TRUE(d->child<QPushButton>("upload36pixServerButton")->isHidden());
  EXPECT_EQ(d->child<QComboBox>("presetComboBox")->count(), 2);
  EXPECT_TRUE(d->child<QPushButton>("okButton")->isEnabled());
  EXPECT_EQ(d->accessibleName(), QStringLiteral("jobDialog"));
  // The accessible name joins the dialog's name and the widget's object name with a slash, while
  // the help button is left without one.
  EXPECT_EQ(d->child<QComboBox>("presetComboBox")->accessibleName(),
            QStringLiteral("jobDialog/presetComboBox"));
  EXPECT_TRUE(d->child<QPushButton>("help36pixButton")->accessibleName().isEmpty());
}

TEST_F(JobDialogTest, AcceptedChoicesFillTheRecordAndComeBackNextTime) {
  QDir().mkpath(path("D"));
  {
    // The inner scope destroys the first dialog before the second opens, so the second can only
    // know what was stored.
    auto d = dialog();
    // The group has to be chosen before the preset, because it decides which presets are listed:
    // group 1 is Outdoor, and its preset 1 is Snow.
    d->child<QComboBox>("presetGroupComboBox")->setCurrentIndex(1);
    d->child<QComboBox>("presetComboBox")->setCurrentIndex(1);
    // The mode comes before the click, as the chooser button is disabled in the relative mode and
    // a disabled button ignores click().
    d->child<QRadioButton>("outSpecifyFolderRadioButton")->setChecked(true);
    d->folderAnswers = QStringList{path("D")};
    d->child<QPushButton>("chooseOutputFolderButton")->click();
    d->child<QRadioButton>("origDeleteRadioButton")->setChecked(true);
    d->child<QCheckBox>("includeSubfoldersCheckBox")->setChecked(true);
    d->child<QCheckBox>("bUpload36pix_CheckBox")->setChecked(true);
    d->child<QLineEdit>("upload36pixUserNameLineEdit")->setText(QStringLiteral("anna"));
    d->child<QLineEdit>("upload36pixPasswordLineEdit")->setText(QStringLiteral("s3cret-Pw"));
    d->child<QLineEdit>("upload36pixOrderIDLineEdit")->setText(QStringLiteral("ORD-7"));
    d->child<QComboBox>("upload36pixPriorityComboBox")->setCurrentIndex(2);
    const JobConfiguration job = d->jobConfiguration();
    EXPECT_EQ(job.sourceFolder.path(), path("S"));
    EXPECT_TRUE(job.includeSubfolders);
    ASSERT_TRUE(job.preset);
    EXPECT_EQ(job.preset->name(QStringLiteral("en")), QStringLiteral("Snow"));
    // Output mode 0 is a specified folder. Backup mode 2 deletes the originals, which needs no
    // folder, so backupFolder stays empty although "Originals" is the default name.
    EXPECT_EQ(job.outputMode, 0);
    EXPECT_EQ(job.outputFolder, path("D"));
    EXPECT_EQ(job.backupMode, 2);
    EXPECT_TRUE(job.backupFolder.isEmpty());
    EXPECT_TRUE(job.upload36pix);
    EXPECT_EQ(job.uploadConfiguration.password, QStringLiteral("s3cret-Pw"));
    EXPECT_EQ(job.uploadConfiguration.priority, 2);
    EXPECT_FALSE(job.calcBG);
  }
  // Writes pending settings to disk, where settingsText() looks for them.
  QSettings().sync();
  // The password lives in the credential store only.
  EXPECT_EQ(m_secrets.value(QStringLiteral("last36PixPassword")), QStringLiteral("s3cret-Pw"));
  EXPECT_FALSE(settingsText().contains(QStringLiteral("s3cret-Pw")));
  // Finding the order ID shows that the upload fields did reach the files being searched, which
  // gives the missing password above its meaning.
  EXPECT_TRUE(settingsText().contains(QStringLiteral("ORD-7")));

  auto again = dialog();
  EXPECT_EQ(again->child<QComboBox>("presetComboBox")->currentText(), QStringLiteral("Snow"));
  EXPECT_TRUE(again->child<QRadioButton>("outSpecifyFolderRadioButton")->isChecked());
  EXPECT_EQ(again->child<QComboBox>("lastOutputFoldersComboBox")->currentText(), path("D"));
  EXPECT_TRUE(again->child<QRadioButton>("origDeleteRadioButton")->isChecked());
  EXPECT_FALSE(again->child<QGroupBox>("upload36pixGroupBox")->isHidden());
  EXPECT_EQ(again->child<QLineEdit>("upload36pixPasswordLineEdit")->text(), QStringLiteral("s3cret-Pw"));
  EXPECT_EQ(again->child<QComboBox>("upload36pixPriorityComboBox")->currentIndex(), 2);
}

TEST_F(JobDialogTest, WithoutACredentialStoreThePasswordIsNeitherStoredNorWrittenElsewhere) {
  // Replaces the store from SetUp with one that is not available, still tied to m_secrets so that
  // a stray write would show.
  CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>(&m_secrets, false));
  auto d = dialog();
  d->child<QCheckBox>("bUpload36pix_CheckBox")->setChecked(true);
  d->child<QLineEdit>("upload36pixUserNameLineEdit")->setText(QStringLiteral("anna"));
  d->child<QLineEdit>("upload36pixPasswordLineEdit")->setText(QStringLiteral("s3cret-Pw"));
  d->child<QLineEdit>("upload36pixOrderIDLineEdit")->setText(QStringLiteral("ORD-7"));
  // The missing store only brings up a notice; a complete form can still be accepted.
  EXPECT_TRUE(d->child<QPushButton>("okButton")->isEnabled());
  EXPECT_TRUE(d->child<QLabel>("error36PixFormLabel")->text().contains(QStringLiteral("credential store")));
  // The session still gets its password.
  EXPECT_EQ(d->jobConfiguration().uploadConfiguration.password, QStringLiteral("s3cret-Pw"));
  QSettings().sync();
  EXPECT_TRUE(m_secrets.isEmpty());
  EXPECT_FALSE(settingsText().contains(QStringLiteral("s3cret-Pw")));
}

TEST_F(JobDialogTest, IncompleteFormsKeepOkDisabledAndSayWhy) {
  auto d = dialog();
  QPushButton *ok = d->child<QPushButton>("okButton");
  QLineEdit *outputName = d->child<QLineEdit>("outputFolderLineEdit");
  // An empty name and "." would mean the source folder itself and ".." its parent, so none of them
  // names a folder inside the source.
  for (const char *bad : {"", "..", "."}) {
    outputName->setText(QLatin1String(bad));
    EXPECT_FALSE(ok->isEnabled()) << bad;
    EXPECT_FALSE(d->child<QLabel>("errorOutRelativePathLabel")->isHidden()) << bad;
  }
  outputName->setText(QStringLiteral("Done"));
  EXPECT_TRUE(ok->isEnabled());
  // A specified folder needs a folder.
  d->child<QRadioButton>("origSpecifyFolderRadioButton")->setChecked(true);
  // Nothing was stored for the originals, so the list of specified folders is empty and no folder
  // is selected.
  EXPECT_FALSE(ok->isEnabled());
  d->child<QRadioButton>("origLeaveRadioButton")->setChecked(true);
  EXPECT_TRUE(ok->isEnabled());

  QCheckBox *upload = d->child<QCheckBox>("bUpload36pix_CheckBox");
  upload->setChecked(true);
  d->child<QLineEdit>("upload36pixUserNameLineEdit")->setText(QStringLiteral("anna"));
  // A user name alone is not enough: password and order ID are still empty.
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(d->child<QLabel>("error36PixFormLabel")->text(),
            QStringLiteral("Please enter your 36 Pix account info and Order ID"));
  // Switching the upload off lifts its requirements, although the fields stay half filled.
  upload->setChecked(false);
  EXPECT_TRUE(ok->isEnabled());
  // The label without an error holds a single space, not an empty string.
  EXPECT_EQ(d->child<QLabel>("error36PixFormLabel")->text(), QStringLiteral(" "));
}

TEST_F(JobDialogTest, StoredSpecifiedFolderGoneFromItsListDisablesOk) {
  // Only the last choice is stored, with no list, and the folder is not on disk either, so the
  // dialog has nothing to select.
  QSettings().setValue("outputMode", 0);
  QSettings().setValue("lastChosenOutputFolder", path("gone"));
  auto d = dialog();
  EXPECT_TRUE(d->child<QComboBox>("lastOutputFoldersComboBox")->currentText().isEmpty());
  EXPECT_FALSE(d->child<QPushButton>("okButton")->isEnabled());
}

TEST_F(JobDialogTest, FolderChooserRefusesUnwritableFoldersAndListsEachFolderOnce) {
  QDir().mkpath(path("A"));
  writeMarker(path("file.txt"));
  auto d = dialog();
  d->child<QRadioButton>("origSpecifyFolderRadioButton")->setChecked(true);
  QComboBox *folders = d->child<QComboBox>("lastOriginalFoldersComboBox");
  // One click uses up all three answers: the missing folder and the plain file are refused and the
  // chooser opens again each time, until A is accepted. That makes two refusals and one list
  // entry.
  d->folderAnswers = QStringList{path("missing"), path("file.txt"), path("A")};
  d->child<QPushButton>("chooseOriginalFolderButton")->click();
  EXPECT_EQ(d->notWritableShown, 2);
  EXPECT_EQ(folders->count(), 1);
  EXPECT_EQ(folders->currentText(), path("A"));
  // B now stands first and is selected, so choosing A again has to select the existing entry; the
  // count stays at 2 instead of growing to 3.
  folders->insertItem(0, path("B"));
  folders->setCurrentIndex(0);
  d->folderAnswers = QStringList{path("A")};
  d->child<QPushButton>("chooseOriginalFolderButton")->click();
  EXPECT_EQ(folders->count(), 2);
  EXPECT_EQ(folders->currentText(), path("A"));
  // A cancelled chooser changes nothing.
  d->child<QPushButton>("chooseOriginalFolderButton")->click();
  EXPECT_EQ(folders->currentText(), path("A"));

  // With A and B the list now has twelve entries. The stored list keeps the last ten, so A and B
  // drop out and F0 to F9 remain.
  for (int i = 0; i < 10; ++i)
    folders->addItem(path(QStringLiteral("F%1").arg(i)));
  // Called for its side effect of storing the folder lists.
  d->jobConfiguration();
  const QList<QVariant> stored = readRecentList(QStringLiteral("lastOriginalFolders"), 10);
  ASSERT_EQ(stored.size(), 10);
  EXPECT_EQ(stored.first().toString(), path("F0"));
  EXPECT_EQ(stored.last().toString(), path("F9"));
}

TEST_F(JobDialogTest, ChosenFoldersAreShownAndListedOnceInTheirCleanAbsoluteForm) {
  QDir().mkpath(path("D"));
  // The subfolder has to exist because the last answer below goes through it.
  QDir().mkpath(path("S/sub"));
  auto d = dialog();
  d->child<QRadioButton>("outSpecifyFolderRadioButton")->setChecked(true);
  QComboBox *folders = d->child<QComboBox>("lastOutputFoldersComboBox");
  // A trailing slash, a detour through ".." and the plain path all name D, so three choices must
  // leave one entry.
  for (const QString &answer : {path("D") + "/", path("D/../D"), path("D")}) {
    d->folderAnswers = QStringList{answer};
    d->child<QPushButton>("chooseOutputFolderButton")->click();
  }
  EXPECT_EQ(folders->count(), 1);
  EXPECT_EQ(folders->currentText(), path("D"));
  // Going into sub and back out names S again, and the source field must show it in that short
  // form.
  d->folderAnswers = QStringList{path("S/sub/..") + "/"};
  d->child<QPushButton>("chooseSourceFolderButton")->click();
  EXPECT_EQ(d->child<QLineEdit>("sourceFolderLineEdit")->text(), path("S"));
}

TEST_F(JobDialogTest, TheFolderChosenLastTimeComesBackSelectedAfterItFellOffItsList) {
  // Of the folders listed below only F0 exists on disk, which is what allows it to come back
  // later.
  QDir().mkpath(path("F0"));
  {
    auto d = dialog();
    d->child<QRadioButton>("outSpecifyFolderRadioButton")->setChecked(true);
    QComboBox *folders = d->child<QComboBox>("lastOutputFoldersComboBox");
    for (int i = 0; i < 12; ++i)
      folders->addItem(path(QStringLiteral("F%1").arg(i)));
    // The oldest of twelve, which the list of ten does not keep.
    folders->setCurrentIndex(0);
    // Reading the configuration also stores it: the list keeps F2 to F11, while F0 is kept
    // separately as the last choice.
    EXPECT_EQ(d->jobConfiguration().outputFolder, path("F0"));
  }
  auto again = dialog();
  QComboBox *folders = again->child<QComboBox>("lastOutputFoldersComboBox");
  // The ten stored folders plus F0, which is put back because it still exists.
  EXPECT_EQ(folders->count(), 11);
  EXPECT_EQ(folders->currentText(), path("F0"));
  EXPECT_EQ(again->jobConfiguration().outputFolder, path("F0"));

  // A chosen folder gone from the list and from the disk leaves nothing chosen, not the oldest entry.
  QSettings().setValue("lastChosenOutputFolder", path("gone"));
  auto third = dialog();
  EXPECT_TRUE(third->child<QComboBox>("lastOutputFoldersComboBox")->currentText().isEmpty());
  EXPECT_FALSE(third->child<QPushButton>("okButton")->isEnabled());
}

TEST_F(JobDialogTest, OverwritingTheOriginalCannotLeaveItInPlace) {
  auto d = dialog();
  QRadioButton *leave = d->child<QRadioButton>("origLeaveRadioButton");
  leave->setChecked(true);
  // Overwriting replaces the original where it lies, so "leave" is ruled out and the choice moves
  // to the relative backup folder.
  d->child<QRadioButton>("outOverwriteRadioButton")->setChecked(true);
  EXPECT_TRUE(d->child<QRadioButton>("origRelativeFolderRadioButton")->isChecked());
  EXPECT_FALSE(leave->isEnabled());
  // Leaving the overwrite mode makes "leave" available again but does not select it, so the job
  // below still has backup mode 1.
  d->child<QRadioButton>("outRelativeFolderRadioButton")->setChecked(true);
  EXPECT_TRUE(leave->isEnabled());
  const JobConfiguration job = d->jobConfiguration();
  EXPECT_EQ(job.outputMode, 1);
  EXPECT_EQ(job.backupMode, 1);
  EXPECT_EQ(job.backupFolder, QStringLiteral("Originals"));
}

TEST_F(JobDialogTest, CustomServerKeepsOnlyTheHostAndACancelFallsBackToTheSecondServer) {
  auto d = dialog();
  QComboBox *servers = d->child<QComboBox>("upload36pixServerComboBox");
  // Queued first, because selecting the third entry asks for the server at once. Scheme, path and
  // query are dropped from the answer.
  d->serverAnswers = QStringList{QStringLiteral("https://lab.example.org/upload/path?x=1")};
  servers->setCurrentIndex(2);
  EXPECT_EQ(servers->itemText(2), QStringLiteral("lab.example.org"));
  EXPECT_EQ(servers->currentIndex(), 2);
  EXPECT_FALSE(d->child<QPushButton>("upload36pixServerButton")->isHidden());
  // An empty answer cancels the edit. The selection falls back to index 1, yet the host entered
  // earlier stays in the list.
  d->serverAnswers = QStringList{QString()};
  d->child<QPushButton>("upload36pixServerButton")->click();
  EXPECT_EQ(servers->currentIndex(), 1);
  EXPECT_EQ(servers->itemText(2), QStringLiteral("lab.example.org"));
  // Text without a scheme passes through unchanged, and a scheme with no host gives an empty
  // result.
  EXPECT_EQ(JobDialog::serverHost(QStringLiteral("plain-host")), QStringLiteral("plain-host"));
  EXPECT_TRUE(JobDialog::serverHost(QStringLiteral("http://")).isEmpty());
}

TEST_F(JobDialogTest, FixedSourceIgnoresTheStoredSubFolderChoice) {
  // Stored as true on purpose: with a fixed source the job must report false, whatever an earlier
  // session chose.
  QSettings().setValue("includeSubfolders", true);
  auto d = dialog(false);
  EXPECT_FALSE(d->child<QLineEdit>("sourceFolderLineEdit")->isEnabled());
  EXPECT_FALSE(d->child<QCheckBox>("includeSubfoldersCheckBox")->isEnabled());
  EXPECT_FALSE(d->jobConfiguration().includeSubfolders);
}

TEST_F(JobDialogTest, PresetTextMatchingNoPresetGivesNoPreset) {
  auto d = dialog();
  // Beach belongs to Outdoor, but the dialog opens on Portraits. The added text is entry 2, after
  // Soft and Studio, and the search covers only the selected group, so the job gets a null preset.
  d->child<QComboBox>("presetComboBox")->addItem(QStringLiteral("Beach"));
  d->child<QComboBox>("presetComboBox")->setCurrentIndex(2);
  EXPECT_FALSE(d->jobConfiguration().preset);
}

TEST_F(JobDialogTest, WritableFolderProbeLeavesNothingBehind) {
  writeMarker(path("file.txt"));
  EXPECT_TRUE(JobDialog::isFolderWritable(path("out")));
  // Hidden files are listed too, so a leftover probe file with a leading dot would also be found.
  EXPECT_TRUE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_FALSE(JobDialog::isFolderWritable(path("file.txt")));
  EXPECT_FALSE(JobDialog::isFolderWritable(path("missing")));
  EXPECT_FALSE(JobDialog::isFolderWritable(QString()));
  // Root may write regardless of permission bits, so the locked folder proves something only for
  // other users.
  if (::geteuid() != 0) {
    QDir().mkpath(path("locked"));
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(JobDialog::isFolderWritable(path("locked")));
    // Gives the write permission back so that the temporary folder can be cleaned up.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

} // namespace
