/*
 * Gives the save tests a temporary folder tree with cleared settings, generated photos, and
 * helpers that run a save task or answer a modal dialog. A test builds photos and options, starts
 * a task through run(), and reads the collected signals from a SaveResult. Dialogs are answered
 * from a timer, which has to be set up before the call that opens the dialog, since that call
 * blocks until the dialog closes.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include <ostream>
#include <tiffio.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSettings>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include "document/vtlimage.h"
#include "environment/environment.h"
#include "save/savefilestask.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// GoogleTest finds this overload by argument type and then prints a readable text instead of raw
// bytes when a comparison fails.
inline void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}

// A photo with texture, so that a correction has something to work on.
inline QImage makePhoto(int width, int height) {
  QImage photo(width, height, QImage::Format_RGB888);
  // The coordinates stay below width and height, so red runs from 40 to at most 159, green from 30
  // to at most 129 and blue from 60 to 99. No channel reaches its limit, and blue adds a fine
  // pattern to the two smooth ramps.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      photo.setPixel(x, y, qRgb(40 + 120 * x / width, 30 + 100 * y / height, 60 + (x * 7 + y * 3) % 40));
  return photo;
}

// A whole picture on disk: TIFF read through libtiff to its last row, anything else through Qt.
inline bool isCompleteImage(const QString &file) {
  if (file.endsWith(QLatin1String(".tif"))) {
    TIFF *tiff = TIFFOpen(file.toLocal8Bit().constData(), "r");
    if (tiff == nullptr)
      return false;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(tiff)));
    // A file cut short can still have a valid header, so the last row is read as well. The height
    // test comes first because height is unsigned, and 0 - 1 would wrap to a huge row number.
    const bool whole = height > 0 && TIFFReadScanline(tiff, row.data(), height - 1) == 1;
    TIFFClose(tiff);
    return whole;
  }
  return !QImageReader(file).read().isNull();
}

struct SaveResult {
  QList<QString> processedTargets;
  QList<int> statuses;
  QList<QString> savedPaths;
  // -1 means that no report came, which keeps it apart from a reported count of 0.
  int failedCount = -1;
  int notSavedCount = -1;
  bool finished = false;
  int started = -1;
};

class SaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The user folders move before QSettings is used, so that clear() works on this test's
    // settings.
    moveUserFoldersInto(m_root);
    QSettings().clear();
    Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
    QDir().mkpath(path("in"));
    QDir().mkpath(path("out"));
  }

  QString path(const QString &relative) const {
    return QString::fromStdString(m_root.file(relative.toStdString()));
  }

  // A generated photo on disk and the open photo for it.
  SharedVtlImage photo(const QString &relative, int width = 64, int height = 48) {
    // The file is written before the photo object is made, and missing parent folders are created,
    // so a test can name a folder of its own.
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(makePhoto(width, height).save(file)) << file.toStdString();
    return makeSharedVtlImage(new VtlImage(file));
  }

  void writeMarker(const QString &file, const QByteArray &bytes = "keep") {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }

  static QByteArray contents(const QString &file) {
    QFile in(file);
    // A missing file gives the same empty result as an empty one, so comparisons should be made
    // with non-empty contents.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // Starts the task and waits for its end report.
  static SaveResult run(const QSharedPointer<SaveFilesTask> &task,
                        const std::function<void()> &onFirstFile = {}, int waitMs = 120000) {
    SaveResult result;
    // Receiver of the connections, living on the calling thread: signals sent from worker threads
    // are queued and handled in the wait loop below. It also ends the connections on return, so a
    // late signal cannot write into a result that is gone.
    QObject guard;
    QObject::connect(task.data(), &SaveFilesTask::saveStarted, &guard, [&](int n) { result.started = n; });
    QObject::connect(task.data(), &SaveFilesTask::fileProcessed, &guard,
                     [&](int status, const QString &, const QString &to) {
                       result.statuses.append(status);
                       result.processedTargets.append(to);
                     });
    // On the job's own thread, as soon as the first file is reported.
    std::atomic<bool> first{true};
    if (onFirstFile)
      QObject::connect(
          task.data(), &SaveFilesTask::fileProcessed, task.data(),
          [&] {
            // Several jobs may report at the same moment on different threads. The exchange lets
            // exactly one of them make the call.
            if (first.exchange(false))
              onFirstFile();
          },
          Qt::DirectConnection);
    QObject::connect(
        task.data(), &SaveFilesTask::saveFinished, &guard,
        [&](const QList<SharedVtlImage> &, const QList<QString> &paths, int failed, int notSaved) {
          result.savedPaths = paths;
          result.failedCount = failed;
          result.notSavedCount = notSaved;
          result.finished = true;
        });
    // Started only after all connections are made, so that the first signals are not missed.
    task->start();
    QElapsedTimer clock;
    clock.start();
    // On a timeout the result comes back with finished still false, so callers have to check it
    // before trusting the counts.
    while (!result.finished && clock.elapsed() < waitMs)
      QTest::qWait(2);
    return result;
  }

  // Answers the next modal dialog of type T with `act`, from the event loop that runs it.
  template <typename T> static void answerNextModal(const std::function<void(T *)> &act) {
    auto *poll = new QTimer();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
      if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
        // Stopped before the answer is given, because `act` may run an event loop itself and the
        // timer would then fire again for the same dialog.
        poll->stop();
        poll->deleteLater();
        act(dialog);
      }
    });
    poll->start();
  }

  TempDir m_root;
};
