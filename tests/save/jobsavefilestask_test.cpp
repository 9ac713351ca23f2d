/*
 * Runs batch saves over a small source tree and compares the resulting files with the expected
 * ones. Each test picks an output mode and a backup mode through save(), which builds a job and
 * runs it to its end, then checks the tree and the bytes. SetUp records the original contents
 * before any save, so expectOriginalsKept() can find them again wherever the backup put them.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QSet>

#include "save/jobsavefilestask.h"
#include "tests/save/savefixture.h"

namespace {

// Batch job saves on a small tree: S/a.jpg, S/sub/a.jpg, S/sub/b.jpg and a damaged S/bad.jpg.
class JobSaveTest : public SaveTest {
protected:
  void SetUp() override {
    SaveTest::SetUp();
    // The photos differ in size, so the two named a.jpg cannot be mistaken for each other after a
    // save.
    m_photos = {photo("S/a.jpg"), photo("S/sub/a.jpg", 80, 60), photo("S/sub/b.jpg", 96, 64)};
    writeMarker(path("S/bad.jpg"), "not a photo");
    m_photos.append(makeSharedVtlImage(new VtlImage(path("S/bad.jpg"))));
    for (const char *name : {"S/a.jpg", "S/sub/a.jpg", "S/sub/b.jpg", "S/bad.jpg"})
      m_originals.insert(name, contents(path(name)));
  }

  // Output mode 0 writes below a given absolute folder, 1 into one folder inside the source and 2
  // over the originals. Backup mode 0 copies below a given folder, 1 into one inside the source, 2
  // deletes the originals and 3 leaves them.
  SaveResult save(int outputMode, const QString &output, int backupMode, const QString &backup) {
    JobConfiguration job;
    job.sourceFolder = QDir(path("S"));
    job.outputMode = outputMode;
    job.outputFolder = output;
    job.backupMode = backupMode;
    job.backupFolder = backup;
    // Released through deleteLater, so the task is destroyed by its event loop and not in the
    // middle of a call.
    QSharedPointer<SaveFilesTask> task(new JobSaveFilesTask(m_photos, job), &QObject::deleteLater);
    task->setPriority(100);
    return run(task);
  }

  // Every file below the temporary root, relative to it.
  QStringList tree() const {
    QStringList files;
    QDirIterator it(path(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      files.append(QDir(path("")).relativeFilePath(it.next()));
    files.sort();
    // The settings file shares the temporary root but is no result of a save.
    files.removeAll(QStringLiteral("config/Morvask/Vantelo Tessara v3.conf"));
    return files;
  }

  // Whether the bytes of each original are still in some file of the tree.
  void expectOriginalsKept() const {
    QSet<QByteArray> present;
    for (const QString &file : tree())
      present.insert(contents(path(file)));
    // Compares bytes, not names, so an original may have been moved or renamed.
    for (auto it = m_originals.begin(); it != m_originals.end(); ++it)
      EXPECT_TRUE(present.contains(it.value())) << it.key().toStdString();
  }

  QList<SharedVtlImage> m_photos;
  QMap<QString, QByteArray> m_originals;
};

TEST_F(JobSaveTest, OutputBelowAnotherFolderKeepsSubFoldersAndLeavesOriginals) {
  const SaveResult result = save(0, path("D"), 3, QString());
  // The damaged photo is the one failure, and it produces no output.
  EXPECT_EQ(result.failedCount, 1);
  EXPECT_EQ(tree(), QStringList({"D/a.jpg", "D/sub/a.jpg", "D/sub/b.jpg", "S/a.jpg", "S/bad.jpg",
                                 "S/sub/a.jpg", "S/sub/b.jpg"}));
  EXPECT_TRUE(isCompleteImage(path("D/sub/a.jpg")));
  expectOriginalsKept();
}

TEST_F(JobSaveTest, OneFolderInsideTheSourceNumbersNamesAndMovesOriginals) {
  // Both folders are flat, so sub/a.jpg becomes a_1.jpg in each. The damaged photo is copied to
  // the backup but also stays in place, as its save failed.
  const SaveResult result = save(1, "Corrected", 1, "Originals");
  EXPECT_EQ(result.failedCount, 1);
  EXPECT_EQ(tree(),
            QStringList({"S/Corrected/a.jpg", "S/Corrected/a_1.jpg", "S/Corrected/b.jpg", "S/Originals/a.jpg",
                         "S/Originals/a_1.jpg", "S/Originals/b.jpg", "S/Originals/bad.jpg", "S/bad.jpg"}));
  // Each corrected photo is its own: the two a.jpg keep their sizes.
  EXPECT_NE(contents(path("S/Corrected/a.jpg")), contents(path("S/Corrected/a_1.jpg")));
  expectOriginalsKept();
}

TEST_F(JobSaveTest, OverwritingOriginalsKeepsABackupFirst) {
  // The backup below B keeps the subfolders, so no renaming is needed there.
  const SaveResult result = save(2, QString(), 0, path("B"));
  EXPECT_EQ(result.savedPaths.size(), 3);
  EXPECT_EQ(contents(path("B/sub/a.jpg")), m_originals.value("S/sub/a.jpg"));
  EXPECT_NE(contents(path("S/sub/a.jpg")), m_originals.value("S/sub/a.jpg"));
  EXPECT_TRUE(isCompleteImage(path("S/sub/a.jpg")));
  expectOriginalsKept();
}

TEST_F(JobSaveTest, DeletingOriginalsOnlyAfterASaveAndNeverTheWrittenFile) {
  // Output folder and source folder are one: every target is its own original.
  SaveResult result = save(0, path("S"), 2, QString());
  EXPECT_EQ(result.savedPaths.size(), 3);
  EXPECT_EQ(tree(), QStringList({"S/a.jpg", "S/bad.jpg", "S/sub/a.jpg", "S/sub/b.jpg"}));
  EXPECT_TRUE(isCompleteImage(path("S/sub/b.jpg")));

  // With a separate target the three saved originals are deleted, while the damaged one stays
  // because nothing was written for it.
  result = save(0, path("D"), 2, QString());
  EXPECT_EQ(tree(), QStringList({"D/a.jpg", "D/sub/a.jpg", "D/sub/b.jpg", "S/bad.jpg"}));
}

TEST_F(JobSaveTest, UnusableNamesFailThePhotoAndKeepItsOriginal) {
  // In turn: an output name leading out of the source, a backup name doing the same, a relative
  // path where an absolute one is needed, and an empty backup folder. Each fails all four photos.
  const struct {
    int outputMode;
    const char *output;
    int backupMode;
    const char *backup;
  } cases[] = {
      {1, "../escape", 3, ""}, {1, "Corrected", 1, "../x"}, {0, "relative", 3, ""}, {1, "Corrected", 0, ""}};
  for (const auto &c : cases) {
    const SaveResult result = save(c.outputMode, c.output, c.backupMode, c.backup);
    EXPECT_EQ(result.failedCount, 4) << c.output << " " << c.backup;
    expectOriginalsKept();
  }
  // From S, "../escape" and "../x" would land directly in the temporary root.
  EXPECT_FALSE(QFileInfo::exists(path("escape")));
  EXPECT_FALSE(QFileInfo::exists(path("x")));
}

} // namespace
