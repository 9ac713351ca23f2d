#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

#include "model/qvtlparams.h"
#include "presets/preset.h"
#include "save/jobdialog.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/save/memorycredentialstore.h"
#include "views/openfilemanager.h"

namespace {

// A window in a batch job session, with the folder chooser and the job dialog answered by the test.
class JobSessionTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    m_savedDialogs = MainWindow::dialogs();
    CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>(&m_secrets));
    MainWindow::dialogs().existingFolder = [this](QWidget *, const QString &caption, const QString &) {
      m_folderCaption = caption;
      return m_source;
    };
    MainWindow::dialogs().dialog = [this](QDialog *dialog) {
      auto *job = qobject_cast<JobDialog *>(dialog);
      if (job == nullptr)
        return int(QDialog::Rejected);
      m_jobDialogSource = job->findChild<QLineEdit *>("sourceFolderLineEdit")->text();
      m_sourceEditable = job->findChild<QLineEdit *>("sourceFolderLineEdit")->isEnabled();
      if (m_answer)
        m_answer(job);
      return int(m_accept ? QDialog::Accepted : QDialog::Rejected);
    };
    m_source = QString::fromStdString(m_root.file("S"));
  }
  void TearDown() override {
    WindowTest::TearDown();
    MainWindow::dialogs() = m_savedDialogs;
    CredentialStore::setInstance(nullptr);
  }

  TestWindow *jobWindow() {
    TestWindow *window = showWindow();
    window->startupOptions()->jobSession = true;
    return window;
  }

  QString sourcePhoto(const QString &relative) {
    const QString file = m_source + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    EXPECT_TRUE(image.save(file));
    return file;
  }

  static QStringList openNames(TestWindow *window) {
    QStringList names;
    for (const SharedVtlImage &image : window->openFileManager()->openImages())
      names.append(QFileInfo(image->filePath()).fileName());
    return names;
  }

  MainWindow::DialogFunctions m_savedDialogs;
  QMap<QString, QString> m_secrets;
  QString m_source;
  QString m_folderCaption;
  QString m_jobDialogSource;
  bool m_sourceEditable = false;
  bool m_accept = true;
  std::function<void(JobDialog *)> m_answer;
};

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
  ASSERT_TRUE(QTest::qWaitFor([&] { return openNames(window).size() == 2; }, 5000));
  EXPECT_EQ(openNames(window), QStringList({"a.jpg", "b.jpg"}));

  qRegisterMetaType<JobConfigurationUpload36pix>("JobConfigurationUpload36pix");
  QSignalSpy upload(window, &MainWindow::requestUpload36Pix);
  closeNextModal([&] {
    window->ui()->actionSaveAll->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return upload.count() == 1; }, 20000));
  });
  ASSERT_EQ(upload.count(), 1);
  QStringList saved = upload.first().at(0).toStringList();
  saved.sort();
  EXPECT_EQ(saved, QStringList({m_source + "/Corrected/a.jpg", m_source + "/Corrected/b.jpg"}));
  const auto sent = upload.first().at(1).value<JobConfigurationUpload36pix>();
  EXPECT_EQ(sent.orderId, QStringLiteral("ORD-7"));
  EXPECT_TRUE(sent.password.isEmpty());
  EXPECT_TRUE(upload.first().at(2).toBool());
  EXPECT_EQ(m_secrets.value("last36PixPassword"), QStringLiteral("s3cret-Pw"));
  EXPECT_TRUE(QFileInfo::exists(m_source + "/Originals/a.jpg"));
  EXPECT_TRUE(QFileInfo::exists(m_source + "/Originals/b.jpg"));
  EXPECT_FALSE(QFileInfo::exists(m_source + "/a.jpg"));
  EXPECT_FALSE(QFileInfo::exists(m_source + "/sub/b.jpg"));
  EXPECT_TRUE(openNames(window).isEmpty());
}

TEST_F(JobSessionTest, ACancelledConfirmationOrDialogKeepsTheOpenPhotos) {
  sourcePhoto("a.jpg");
  TestWindow *window = jobWindow();
  window->openFiles({photo("open.jpg")}, true);
  ASSERT_EQ(openNames(window), QStringList({"open.jpg"}));
  const QString seen = closeNextModal([&] { window->ui()->actionOpen->trigger(); }, QStringLiteral("Cancel"));
  EXPECT_TRUE(seen.startsWith(QStringLiteral("This will terminate your current session.")))
      << seen.toStdString();
  EXPECT_TRUE(m_jobDialogSource.isEmpty());
  m_accept = false;
  closeNextModal([&] { window->ui()->actionOpen->trigger(); }, QStringLiteral("OK"));
  EXPECT_EQ(m_jobDialogSource, m_source);
  EXPECT_EQ(openNames(window), QStringList({"open.jpg"}));
}

TEST_F(JobSessionTest, DroppedFilesOpenAsAJobOfTheirCommonFolder) {
  const QStringList dropped = {sourcePhoto("x/a.jpg"), sourcePhoto("y/b.jpg")};
  sourcePhoto("c.jpg");
  TestWindow *window = jobWindow();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(dropped[0]), QUrl::fromLocalFile(dropped[1])});
  QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  window->dropEvent(&event);
  ASSERT_TRUE(QTest::qWaitFor([&] { return openNames(window).size() == 2; }, 5000));
  EXPECT_EQ(m_jobDialogSource, m_source);
  EXPECT_FALSE(m_sourceEditable);
  EXPECT_EQ(openNames(window), QStringList({"a.jpg", "b.jpg"}));

  bool single = false;
  EXPECT_EQ(MainWindow::jobFolderOfDrop({m_source}, &single), m_source);
  EXPECT_TRUE(single);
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
    images.removeAll(current);
    images.prepend(current);
    for (const SharedVtlImage &image : images) {
      const VTLParams &layer = image->preset()->params()->block(0);
      states.append(layer.bBackground ? QString::number(layer.colorBackground, 16) : QStringLiteral("off"));
    }
    return states;
  };
  QColor offered;
  QColor answer;
  MainWindow::dialogs().colour = [&](QWidget *, const QColor &start) {
    offered = start;
    return answer;
  };
  const auto press = [&](const char *button) {
    window->ui()->jobPostprocessingWidget->findChild<QPushButton *>(QLatin1String(button))->click();
    return backgrounds();
  };
  // A cancelled colour dialog changes nothing.
  EXPECT_EQ(press("syncAllToRGBButton"), QStringList({"off", "off"}));
  EXPECT_EQ(offered, QColor(128, 128, 128));
  answer = QColor(10, 20, 30);
  EXPECT_EQ(press("syncAllToRGBButton"), QStringList({"a141e", "a141e"}));
  EXPECT_EQ(press("unsyncOneButton"), QStringList({"off", "a141e"}));
  EXPECT_EQ(press("syncOneButton"), QStringList({"a141e", "a141e"}));
  EXPECT_EQ(press("UnSyncAllButton"), QStringList({"off", "off"}));
  // No photo reported a background: there is nothing to take over.
  EXPECT_EQ(press("syncAllToAverageButton"), QStringList({"off", "off"}));
  EXPECT_EQ(press("syncAllToCurrentButton"), QStringList({"off", "off"}));
  answer = QColor();
  press("syncAllToRGBButton");
  EXPECT_EQ(offered, QColor(10, 20, 30));
}

TEST_F(JobSessionTest, WithoutTheSwitchOpenAndSaveAllTakeTheOrdinaryRoad) {
  TestWindow *window = showWindow();
  int fileChoosers = 0;
  MainWindow::dialogs().openFileNames = [&](QWidget *, const QString &, const QString &, const QString &) {
    ++fileChoosers;
    return QStringList();
  };
  window->ui()->actionOpen->trigger();
  EXPECT_EQ(fileChoosers, 1);
  EXPECT_TRUE(m_folderCaption.isEmpty());
  EXPECT_TRUE(m_jobDialogSource.isEmpty());
}

} // namespace
