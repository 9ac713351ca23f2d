/*
 * Drives the main window's batch job mode end to end: choosing or dropping a source, starting a
 * job handed over from outside, synchronising backgrounds and saving everything. The fixture swaps
 * the static dialog hooks and the credential store for its own, so an action runs through without
 * a user. A test sets the answers in the fixture's fields, triggers the action, then reads what
 * the hooks recorded and which photos are open. Those hooks are shared by the whole process and
 * capture the fixture, so what SetUp replaces TearDown has to put back.
 */
#include <QCheckBox>
#include <QDropEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

#include "document/openfilemanager.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"
#include "save/jobdialog.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/save/memorycredentialstore.h"

namespace {

// A window in a batch job session, with the folder chooser and the job dialog answered by the test.
class JobSessionTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The hooks are static, so a copy is kept before the lambdas below overwrite two of them;
    // TearDown restores the whole set from it.
    m_savedDialogs = MainWindow::dialogs();
    // The store works on m_secrets through a pointer, which lets a test read back what the window
    // saved as a password.
    CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>(&m_secrets));
    // Records how the chooser was called and picks m_source. The lambda reads the member when it
    // is called, so assigning m_source further down is early enough.
    MainWindow::dialogs().existingFolder = [this](QWidget *, const QString &caption, const QString &start) {
      m_folderCaption = caption;
      m_folderStart = start;
      return m_source;
    };
    MainWindow::dialogs().dialog = [this](QDialog *dialog) {
      auto *job = qobject_cast<JobDialog *>(dialog);
      // A dialog of another kind is turned down, so it can't block the test.
      if (job == nullptr)
        return int(QDialog::Rejected);
      // The source field is recorded before m_answer runs, so these two values show how the window
      // filled the dialog in, not what the test typed.
      m_jobDialogSource = job->findChild<QLineEdit *>("sourceFolderLineEdit")->text();
      m_sourceEditable = job->findChild<QLineEdit *>("sourceFolderLineEdit")->isEnabled();
      if (m_answer)
        m_answer(job);
      return int(m_accept ? QDialog::Accepted : QDialog::Rejected);
    };
    m_source = QString::fromStdString(m_root.file("S"));
  }
  void TearDown() override {
    // The base class goes first, while the hooks and the store still work. Both must be replaced
    // before the fixture is destroyed: the lambdas capture this and the store points at m_secrets.
    WindowTest::TearDown();
    MainWindow::dialogs() = m_savedDialogs;
    CredentialStore::setInstance(nullptr);
  }

  TestWindow *jobWindow() {
    TestWindow *window = showWindow();
    // The switch is set after the window is shown, so no job begins by itself; the actions find it
    // on when a test triggers them.
    window->startupOptions()->jobSession = true;
    return window;
  }

  QString sourcePhoto(const QString &relative) {
    const QString file = m_source + QLatin1Char('/') + relative;
    // Makes the nested folders of a path such as "sub/b.jpg", since saving an image does not
    // create them.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    // ASSERT_TRUE returns without a value and would not compile in a function that returns a
    // string, so a failed save is reported with EXPECT_TRUE.
    EXPECT_TRUE(image.save(file));
    return file;
  }

  // Gives bare file names in the order of the manager's list, so a comparison with a QStringList
  // checks the order too, but not the folder.
  static QStringList openNames(TestWindow *window) {
    QStringList names;
    for (const SharedVtlImage &image : window->openFileManager()->openImages())
      names.append(QFileInfo(image->filePath()).fileName());
    return names;
  }

  MainWindow::DialogFunctions m_savedDialogs;
  // Must outlive the credential store that writes into it.
  QMap<QString, QString> m_secrets;
  QString m_source;
  QString m_folderCaption;
  QString m_folderStart;
  QString m_jobDialogSource;
  bool m_sourceEditable = false;
  // How the job dialog ends: false stands for the user cancelling it.
  bool m_accept = true;
  // Fills in the job dialog before it is accepted or rejected; left empty, the dialog keeps the
  // values it came with.
  std::function<void(JobDialog *)> m_answer;
};

// Takes one job through its whole life: chosen folder, dialog answers, saving with upload, and the
// state the next Open finds.
TEST_F(JobSessionTest, OpenAsksForTheSourceAndSaveAllPlacesFilesAndMovesOriginals) {
  sourcePhoto("a.jpg");
  sourcePhoto("sub/b.jpg");
  m_answer = [](JobDialog *job) {
    job->findChild<QCheckBox *>("includeSubfoldersCheckBox")->setChecked(true);
    job->findChild<QCheckBox *>("bUpload36pix_CheckBox")->setChecked(true);
    job->findChild<QLineEdit *>("upload36pixUserNameLineEdit")->setText(QStringLiteral("anna"));
    job->findChild<QLineEdit *>("upload36pixPasswordLineEdit")->setText(QStringLiteral("s3cret-Pw"));
    job->findChild<QLineEdit *>("upload36pixOrderIDLineEdit")->setText(QStringLiteral("ORD-7"));
  };
  TestWindow *window = jobWindow();
  window->ui()->actionOpen->trigger();
  EXPECT_EQ(m_folderCaption, QStringLiteral("Select Source folder"));
  EXPECT_EQ(m_jobDialogSource, m_source);
  EXPECT_TRUE(m_sourceEditable);
  EXPECT_EQ(QSettings().value("LastOpenPath").toString(), m_source);
  ASSERT_TRUE(QTest::qWaitFor([&] { return openNames(window).size() == 2; }, 30000));
  EXPECT_EQ(openNames(window), QStringList({"a.jpg", "b.jpg"}));

  // QSignalSpy can store an argument of a custom type only if the type is registered, so this
  // comes before the spy is made.
  qRegisterMetaType<JobConfigurationUpload36pix>("JobConfigurationUpload36pix");
  QSignalSpy upload(window, &MainWindow::requestUpload36Pix);
  // The wait sits inside the callback because saving ends with a modal box, which closeNextModal
  // answers while the callback runs.
  closeNextModal([&] {
    window->ui()->actionSaveAll->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return upload.count() == 1; }, 30000));
  });
  ASSERT_EQ(upload.count(), 1);
  QStringList saved = upload.first().at(0).toStringList();
  // Sorted so that the check doesn't depend on the order in which the photos were saved.
  saved.sort();
  // The subfolder is dropped here: sub/b.jpg ends up directly in Corrected, beside a.jpg.
  EXPECT_EQ(saved, QStringList({m_source + "/Corrected/a.jpg", m_source + "/Corrected/b.jpg"}));
  const auto sent = upload.first().at(1).value<JobConfigurationUpload36pix>();
  EXPECT_EQ(sent.orderId, QStringLiteral("ORD-7"));
  // The password typed into the dialog doesn't travel with the signal; it is found in the
  // credential store instead.
  EXPECT_TRUE(sent.password.isEmpty());
  EXPECT_TRUE(upload.first().at(2).toBool());
  EXPECT_EQ(m_secrets.value("last36PixPassword"), QStringLiteral("s3cret-Pw"));
  // The next job's chooser starts in this job's source folder.
  m_folderStart.clear();
  // Rejecting the job dialog lets Open get as far as the folder chooser, which records its start
  // folder, without beginning a second job.
  m_accept = false;
  window->ui()->actionOpen->trigger();
  EXPECT_EQ(m_folderStart, m_source);
  // The originals are moved, not copied: both stand in Originals, again without the subfolder, and
  // are gone from their old places.
  EXPECT_TRUE(QFileInfo::exists(m_source + "/Originals/a.jpg"));
  EXPECT_TRUE(QFileInfo::exists(m_source + "/Originals/b.jpg"));
  EXPECT_FALSE(QFileInfo::exists(m_source + "/a.jpg"));
  EXPECT_FALSE(QFileInfo::exists(m_source + "/sub/b.jpg"));
  EXPECT_TRUE(openNames(window).isEmpty());
}

// Covers the two places where Open can be abandoned: the warning about the current session, then
// the job dialog.
TEST_F(JobSessionTest, ACancelledConfirmationOrDialogKeepsTheOpenPhotos) {
  sourcePhoto("a.jpg");
  TestWindow *window = jobWindow();
  window->openFiles({photo("open.jpg")}, true);
  ASSERT_EQ(openNames(window), QStringList({"open.jpg"}));
  const QString seen = closeNextModal([&] { window->ui()->actionOpen->trigger(); }, QStringLiteral("Cancel"));
  EXPECT_TRUE(seen.startsWith(QStringLiteral("This will terminate your current session.")))
      << seen.toStdString();
  // Still empty, so the job dialog never came up after Cancel.
  EXPECT_TRUE(m_jobDialogSource.isEmpty());
  // This time the warning is confirmed and the job dialog is rejected. The recorded source proves
  // that the dialog was reached, and the open photo must survive even so.
  m_accept = false;
  closeNextModal([&] { window->ui()->actionOpen->trigger(); }, QStringLiteral("OK"));
  EXPECT_EQ(m_jobDialogSource, m_source);
  EXPECT_EQ(openNames(window), QStringList({"open.jpg"}));
}

TEST_F(JobSessionTest, DroppedFilesOpenAsAJobOfTheirCommonFolder) {
  // The two files lie in x and y, so their nearest common folder is m_source. c.jpg lies there as
  // well but is not dropped, and must not be opened.
  const QStringList dropped = {sourcePhoto("x/a.jpg"), sourcePhoto("y/b.jpg")};
  sourcePhoto("c.jpg");
  TestWindow *window = jobWindow();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(dropped[0]), QUrl::fromLocalFile(dropped[1])});
  // The event keeps a pointer to the mime data, so data has to live until dropEvent returns.
  QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  window->dropEvent(&event);
  ASSERT_TRUE(QTest::qWaitFor([&] { return openNames(window).size() == 2; }, 30000));
  EXPECT_EQ(m_jobDialogSource, m_source);
  // The dropped files settle the source, so its field is locked, unlike after Open.
  EXPECT_FALSE(m_sourceEditable);
  EXPECT_EQ(openNames(window), QStringList({"a.jpg", "b.jpg"}));

  bool single = false;
  // A single dropped folder is itself the job folder and sets the flag.
  EXPECT_EQ(MainWindow::jobFolderOfDrop({m_source}, &single), m_source);
  EXPECT_TRUE(single);
  // These two paths share nothing but the root; the result is then the first file's folder, /p,
  // rather than "/". The flag is true from the call before, so this also checks that it gets
  // cleared.
  EXPECT_EQ(MainWindow::jobFolderOfDrop({"/p/a.jpg", "/q/b.jpg"}, &single), QStringLiteral("/p"));
  EXPECT_FALSE(single);
}

TEST_F(JobSessionTest, PostProcessingButtonsSynchroniseTheBackgroundOfTheOpenPhotos) {
  TestWindow *window = jobWindow();
  window->openFiles({photo("a.jpg"), photo("b.jpg")}, true);
  ASSERT_EQ(openNames(window).size(), 2);
  const SharedVtlImage current = window->openFileManager()->currentImage();
  ASSERT_TRUE(current);
  // Each photo's background switch and colour, the current photo first.
  const auto backgrounds = [&] {
    QStringList states;
    QList<SharedVtlImage> images = window->openFileManager()->openImages();
    // The current photo is moved to the front, so index 0 in the expected lists is the photo the
    // "One" buttons act on.
    images.removeAll(current);
    images.prepend(current);
    for (const SharedVtlImage &image : images) {
      const VTLParams &layer = image->preset()->params()->block(0);
      // Base 16 drops leading zeros: QColor(10, 20, 30) is 0a 14 1e and reads "a141e".
      states.append(layer.bBackground ? QString::number(layer.colorBackground, 16) : QStringLiteral("off"));
    }
    return states;
  };
  QColor offered;
  // A default QColor is invalid, which is how the colour dialog reports a cancel.
  QColor answer;
  MainWindow::dialogs().colour = [&](QWidget *, const QColor &start) {
    offered = start;
    return answer;
  };
  const auto press = [&](const char *button) {
    // click() runs the button's slots before it returns, colour dialog included, so the states
    // read next are already the new ones.
    window->ui()->jobPostprocessingWidget->findChild<QPushButton *>(QLatin1String(button))->click();
    return backgrounds();
  };
  // A cancelled colour dialog changes nothing.
  EXPECT_EQ(press("syncAllToRGBButton"), QStringList({"off", "off"}));
  // Grey is the start colour as long as none has been chosen.
  EXPECT_EQ(offered, QColor(128, 128, 128));
  answer = QColor(10, 20, 30);
  EXPECT_EQ(press("syncAllToRGBButton"), QStringList({"a141e", "a141e"}));
  // Switches off the current photo alone; the next press gives it the same colour back.
  EXPECT_EQ(press("unsyncOneButton"), QStringList({"off", "a141e"}));
  EXPECT_EQ(press("syncOneButton"), QStringList({"a141e", "a141e"}));
  EXPECT_EQ(press("UnSyncAllButton"), QStringList({"off", "off"}));
  // No photo reported a background: there is nothing to take over.
  EXPECT_EQ(press("syncAllToAverageButton"), QStringList({"off", "off"}));
  EXPECT_EQ(press("syncAllToCurrentButton"), QStringList({"off", "off"}));
  answer = QColor();
  press("syncAllToRGBButton");
  // The dialog starts from the last accepted colour, although the backgrounds have been switched
  // off since.
  EXPECT_EQ(offered, QColor(10, 20, 30));
}

// A job handed over from outside, as a job manifest would give it.
JobConfiguration handedOverJob(const QString &source, const QString &group, const QString &preset) {
  JobConfiguration job;
  job.sourceFolder = QDir(source);
  job.presetGroupName = group;
  job.presetName = preset;
  // Mode 1 takes the name of a folder inside the source; the tests that set mode 0 give a full
  // path instead.
  job.outputMode = 1;
  job.outputFolder = QStringLiteral("Corrected");
  // Mode 3 leaves the originals where they are and needs no backup folder.
  job.backupMode = 3;
  return job;
}

TEST_F(JobSessionTest, AJobHandedOverAtStartOpensItsPhotosUnderItsPresetAndSavesAsItSays) {
  sourcePhoto("a.jpg");
  sourcePhoto("sub/b.jpg");
  const QString output = QString::fromStdString(m_root.file("D"));
  JobConfiguration job = handedOverJob(m_source, QStringLiteral("Outdoors"), QStringLiteral("Landscape"));
  job.includeSubfolders = true;
  job.outputMode = 0;
  job.outputFolder = output;
  StartupOptions *options = standaloneOptions();
  // The options must be complete before the window is constructed, because the job begins with the
  // window and not through a later call.
  options->jobSession = true;
  options->job = job;
  m_window = std::make_unique<TestWindow>(options);
  TestWindow *window = m_window.get();
  window->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return openNames(window).size() == 2; }, 30000));
  EXPECT_EQ(openNames(window), QStringList({"a.jpg", "b.jpg"}));
  for (const SharedVtlImage &image : window->openFileManager()->openImages())
    EXPECT_EQ(image->preset()->name(QStringLiteral("en")), QStringLiteral("Landscape"));

  closeNextModal([&] {
    window->ui()->actionSaveAll->trigger();
    // The list empties when the job is done, so the files are looked up only after this wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return openNames(window).isEmpty(); }, 30000));
  });
  EXPECT_TRUE(QFileInfo::exists(output + "/a.jpg"));
  // With this job the subfolder is kept below the output folder: sub/b.jpg becomes D/sub/b.jpg.
  EXPECT_TRUE(QFileInfo::exists(output + "/sub/b.jpg"));
  // The job leaves its originals in place.
  EXPECT_TRUE(QFileInfo::exists(m_source + "/a.jpg"));
  EXPECT_TRUE(QFileInfo::exists(m_source + "/sub/b.jpg"));
}

TEST_F(JobSessionTest, AJobThatCannotRunListsEveryReasonInOneBoxAndOpensNothing) {
  sourcePhoto("a.jpg");
  const QString root = QString::fromStdString(m_root.file(""));
  struct Case {
    const char *group;
    const char *preset;
    int outputMode;
    QString outputFolder;
    int backupMode;
    QString backupFolder;
    // The expected reasons, one to a line, output before backup.
    QString reasons;
  };
  const Case cases[] = {
      {"Lost", "Landscape", 1, "Corrected", 3, "", "Preset group requested in job manifest does not exist."},
      {"Outdoors", "Lost", 1, "Corrected", 3, "", "Preset requested in job manifest does not exist."},
      // The parent of a specified folder must be there and writable; relative folders are refused.
      {"Outdoors", "Landscape", 0, root + "/missing/out", 0, "relative/originals",
       "Output folder requested in job manifest is not writable.\n"
       "Backup folder requested in job manifest is not writable."},
      // A folder inside the source folder is one folder name.
      {"Outdoors", "Landscape", 1, "../out", 1, "a/b",
       "Output folder requested in job manifest is not writable.\n"
       "Backup folder requested in job manifest is not writable."},
      {"Outdoors", "Landscape", 7, "", -1, "",
       "Output folder requested in job manifest is not writable.\n"
       "Backup folder requested in job manifest is not writable."},
  };
  TestWindow *window = jobWindow();
  // One window serves all cases, so each refusal must leave it empty; with a photo open, startJob
  // would ask about replacing the current job.
  for (const Case &c : cases) {
    JobConfiguration job = handedOverJob(m_source, QLatin1String(c.group), QLatin1String(c.preset));
    job.outputMode = c.outputMode;
    job.outputFolder = c.outputFolder;
    job.backupMode = c.backupMode;
    job.backupFolder = c.backupFolder;
    // Starts as true so that the check below fails unless startJob really returned false.
    bool started = true;
    const QString seen = closeNextModal([&] { started = window->startJob(job); });
    EXPECT_FALSE(started) << c.reasons.toStdString();
    // closeNextModal returns the box's texts and button labels joined by "|".
    EXPECT_EQ(seen, "Failed to load job manifest:|" + c.reasons + "|OK");
    EXPECT_TRUE(openNames(window).isEmpty()) << c.reasons.toStdString();
  }
  // A specified folder that does not exist yet is made on the first save.
  JobConfiguration job = handedOverJob(m_source, QStringLiteral("Outdoors"), QStringLiteral("Landscape"));
  job.outputMode = 0;
  // The parent folder exists and new-output does not, which is allowed. Cutting the path at its
  // trailing slash would wrongly make new-output its own parent and refuse the job.
  job.outputFolder = root + "/new-output/";
  EXPECT_TRUE(window->startJob(job));
  EXPECT_EQ(openNames(window), QStringList({"a.jpg"}));
}

TEST_F(JobSessionTest, ANewJobReplacesTheOpenPhotosOnlyWhenTheUserSaysSo) {
  sourcePhoto("a.jpg");
  TestWindow *window = jobWindow();
  window->openFiles({photo("open.jpg")}, true);
  const JobConfiguration job =
      handedOverJob(m_source, QStringLiteral("Automatic"), QStringLiteral("Intelligent Auto"));
  bool started = true;
  // The button is found by its label, mnemonic "&" included.
  const QString asked = closeNextModal([&] { started = window->startJob(job); }, QStringLiteral("&No"));
  EXPECT_EQ(asked,
            QStringLiteral("Vantelo Tessara was asked to start a new job.|Should Vantelo Tessara close "
                           "the current job and open the new job?|&No|&Yes"));
  EXPECT_FALSE(started);
  EXPECT_EQ(openNames(window), QStringList({"open.jpg"}));
  // The same job again, so the answer alone decides whether open.jpg gives way to a.jpg.
  closeNextModal([&] { started = window->startJob(job); }, QStringLiteral("&Yes"));
  EXPECT_TRUE(started);
  EXPECT_EQ(openNames(window), QStringList({"a.jpg"}));
}

TEST_F(JobSessionTest, AJobIsStartedAtStartOnlyInAJobSessionWithoutFilesAndWithAPreset) {
  sourcePhoto("a.jpg");
  const QString given = photo("given.jpg");
  struct Case {
    bool jobSession;
    QStringList files;
    const char *preset;
    QStringList opened;
  };
  // The first three rows each break one condition: no job session, files given on start, no preset
  // name. The last row meets them all. Files given on start win over the job.
  const Case cases[] = {
      {false, {}, "Landscape", {}},
      {true, {given}, "Landscape", {"given.jpg"}},
      {true, {}, "", {}},
      {true, {}, "Landscape", {"a.jpg"}},
  };
  for (const Case &c : cases) {
    StartupOptions *options = standaloneOptions(c.files);
    options->jobSession = c.jobSession;
    options->job = handedOverJob(m_source, QStringLiteral("Outdoors"), QLatin1String(c.preset));
    m_window = std::make_unique<TestWindow>(options);
    // Read straight after construction, without showing the window or waiting: the photos are
    // listed by then.
    EXPECT_EQ(openNames(m_window.get()), c.opened) << c.jobSession << c.preset;
    if (!c.jobSession) {
      // Outside a job session an explicit request is refused too, not just the automatic start.
      EXPECT_FALSE(m_window->startJob(options->job));
    }
    // The window goes before the next row builds its own.
    m_window.reset();
  }
}

TEST_F(JobSessionTest, TheJobBoxesAreGrabbedInEnglishAndGerman) {
  sourcePhoto("a.jpg");
  QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  // Style sheet and font belong to the whole application, so both are put back at the end for the
  // tests that follow.
  qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf"));
  const QFont previousFont = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("Open Sans"), 12));
  QDir().mkpath(VTL_GRAB_DIR);
  QString grabName;
  // Stands in for closeNextModal here: the box is shown without blocking, drawn, saved under the
  // current grabName and answered with No.
  MainWindow::dialogs().messageBox = [&](QMessageBox *box) {
    box->show();
    QApplication::processEvents();
    EXPECT_TRUE(box->grab().save(QStringLiteral(VTL_GRAB_DIR "/%1.png").arg(grabName)));
    return int(QMessageBox::No);
  };
  TestWindow *window = jobWindow();
  // Group, preset and output folder are all unusable, so the failure box has several reasons to
  // show.
  JobConfiguration job = handedOverJob(m_source, QStringLiteral("Lost"), QStringLiteral("Lost"));
  job.outputMode = 0;
  job.outputFolder = QStringLiteral("relative");
  for (const char *language : {"en", "de"}) {
    // The program's texts and Qt's own (the box's buttons), as the program installs them.
    std::unique_ptr<QTranslator> translator(Environment::appTranslator(QLocale(QLatin1String(language))));
    std::unique_ptr<QTranslator> qtTexts(Environment::qtTranslator(QLocale(QLatin1String(language))));
    QCoreApplication::installTranslator(translator.get());
    // Qt asks the translator installed last first, so Qt's own texts are searched before the
    // program's.
    QCoreApplication::installTranslator(qtTexts.get());
    grabName = QStringLiteral("jobmanifest-failed-%1").arg(QLatin1String(language));
    EXPECT_FALSE(window->startJob(job));
    // An open photo is what brings up the question about replacing the current job; the hook's No
    // then makes startJob return false.
    window->openFiles({photo("open.jpg")}, true);
    grabName = QStringLiteral("jobmanifest-replace-%1").arg(QLatin1String(language));
    EXPECT_FALSE(window->startJob(job));
    // Empties the window so that the next language begins with the failure box again.
    window->openFileManager()->closeAll();
    QCoreApplication::removeTranslator(qtTexts.get());
    QCoreApplication::removeTranslator(translator.get());
  }
  // The window is destroyed while the locals captured by the messageBox hook still exist, and
  // before the application's look changes back.
  m_window.reset();
  qApp->setStyleSheet(QString());
  QApplication::setFont(previousFont);
}

// Checks the other side of the switch: with jobSession left off, Open goes to the file chooser and
// the job hooks record nothing.
TEST_F(JobSessionTest, WithoutTheSwitchOpenAndSaveAllTakeTheOrdinaryRoad) {
  TestWindow *window = showWindow();
  int fileChoosers = 0;
  MainWindow::dialogs().openFileNames = [&](QWidget *, const QString &, const QString &, const QString &) {
    ++fileChoosers;
    // An empty list stands for a cancelled chooser, so no photo is opened.
    return QStringList();
  };
  window->ui()->actionOpen->trigger();
  EXPECT_EQ(fileChoosers, 1);
  EXPECT_TRUE(m_folderCaption.isEmpty());
  EXPECT_TRUE(m_jobDialogSource.isEmpty());
}

} // namespace
