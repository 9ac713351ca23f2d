#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include "singleinstance/singleapplicationprivate.h"
#include "tests/hostedition/hostphotos.h"
#include "tests/support/damagedscan.h"
#include "tests/support/tempdir.h"

namespace {

const int kWaitMs = 120000;

// The program run as a host would run it, with folders of its own.
class HostProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_root = QString::fromStdString(m_dir.path().string());
    for (const char *sub : {"data", "cache", "config", "tmp", "runtime", "photos"})
      QDir().mkpath(m_root + "/" + sub);
    QFile::setPermissions(m_root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("XDG_DATA_HOME", m_root + "/data");
    m_env.insert("XDG_CACHE_HOME", m_root + "/cache");
    m_env.insert("XDG_CONFIG_HOME", m_root + "/config");
    m_env.insert("TMPDIR", m_root + "/tmp");
    m_env.insert("XDG_RUNTIME_DIR", m_root + "/runtime");
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
  }

  void TearDown() override {
    for (auto &process : m_processes) {
      if (process->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
        process->kill();
        process->waitForFinished(kWaitMs);
      }
    }
  }

  QProcess *start(const QStringList &arguments, const QString &workingFolder = QString()) {
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess *process = m_processes.back().get();
    process->setProcessEnvironment(m_env);
    if (!workingFolder.isEmpty())
      process->setWorkingDirectory(workingFolder);
    process->start(VTL_HOST_PROGRAM, arguments);
    EXPECT_TRUE(process->waitForStarted(kWaitMs));
    return process;
  }

  int run(const QStringList &arguments, QByteArray *errors = nullptr,
          const QString &workingFolder = QString()) {
    QProcess *process = start(arguments, workingFolder);
    EXPECT_TRUE(process->waitForFinished(kWaitMs));
    if (errors != nullptr)
      *errors = process->readAllStandardError();
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1000;
  }

  // The sockets of the channels whose locks are in the runtime folder.
  QStringList serverSockets() const {
    QStringList sockets;
    for (const QFileInfo &lock : QDir(m_root + "/runtime").entryInfoList({"*.lock"}, QDir::Files)) {
      QString why;
      const QString name = lock.completeBaseName();
      const QString socket =
          name.size() == 44
              ? SingleApplicationPrivate::socketPathFor(m_root + "/runtime", name, ::geteuid(), &why)
              : QString();
      if (!socket.isEmpty() && QFileInfo::exists(socket) && !QFileInfo(socket).isFile())
        sockets.append(socket);
    }
    return sockets;
  }

  // The primary's local server shows up as a socket beside its lock (or in a short folder of its own).
  bool serverListening() const { return !serverSockets().isEmpty(); }

  QProcess *startServer(const QString &workingFolder = QString()) {
    QProcess *server = start({"-p", "Intelligent Auto", "-q", "0.9"}, workingFolder);
    // Listening, and past its start-up: the start-up lock is gone.
    const QString startupLock = m_root + "/runtime/VanteloTessaraStartup.lock";
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
          return (serverListening() && !QFile::exists(startupLock)) ||
                 server->state() == QProcess::NotRunning;
        },
        kWaitMs));
    EXPECT_EQ(server->state(), QProcess::Running);
    return server;
  }

  bool logContains(const QByteArray &text) const {
    QDirIterator it(m_root, {"*.log", "*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
        return true;
    }
    return false;
  }

  QString photo(const QString &name) const { return m_root + "/photos/" + name; }

  TempDir m_dir;
  QString m_root;
  QProcessEnvironment m_env;
  std::vector<std::unique_ptr<QProcess>> m_processes;
};

void writePhoto(const QString &path, int orientation) {
  ASSERT_TRUE(writeHostPhoto(path, orientation));
}

QImage shown(const QString &path) {
  return shownPicture(path);
}

// Where the red block is seen: the reddest corner, 0..3 clockwise from the top left.
int reddestCorner(const QImage &image) {
  const int w = image.width(), h = image.height();
  const QPoint corners[] = {{5, 5}, {w - 6, 5}, {w - 6, h - 6}, {5, h - 6}};
  int best = 0, bestScore = -1000;
  for (int i = 0; i < 4; ++i) {
    const QRgb p = image.pixel(corners[i]);
    const int score = qRed(p) - qGreen(p);
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

int countOf(const QByteArray &haystack, const QByteArray &needle) {
  int count = 0;
  for (int at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
    ++count;
  return count;
}

// Passes the look taken when the photo is opened, fails when it is read.
void writeDamagedScan(const QString &path) {
  writePhoto(path, 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  breakJpegScan(bytes);
  file.seek(0);
  file.write(bytes);
}

} // namespace

TEST_F(HostProcessTest, ConcurrentStartsEachGetTheirPhotoCorrectedAndQuitExportsTheSession) {
  const int orientations[] = {1, 6, 3, 8};
  QStringList paths;
  std::vector<QImage> before;
  for (int i = 0; i < 4; ++i) {
    paths << photo(QString("p%1.jpg").arg(i));
    writePhoto(paths.back(), orientations[i]);
    before.push_back(shown(paths.back()));
  }
  QProcess *server = startServer();

  std::vector<QProcess *> senders;
  for (const QString &path : paths)
    senders.push_back(start({path}));
  for (QProcess *sender : senders) {
    ASSERT_TRUE(sender->waitForFinished(kWaitMs));
    EXPECT_EQ(sender->exitCode(), 0);
  }
  // A photo that does not exist: the server's failure code, which a host sees as 255.
  EXPECT_EQ(run({photo("missing.jpg")}), 255);
  // A window start beside the server opens none, and does not take the server for a window.
  QByteArray errors;
  EXPECT_EQ(run({}, &errors), 1);
  EXPECT_TRUE(errors.contains("export server")) << errors.toStdString();

  for (int i = 0; i < 4; ++i) {
    const QImage after = shown(paths[i]);
    ASSERT_EQ(after.size(), before[static_cast<size_t>(i)].size()) << paths[i].toStdString();
    EXPECT_GT(meanDifference(after, before[static_cast<size_t>(i)]), 2.0) << paths[i].toStdString();
    EXPECT_EQ(reddestCorner(after), reddestCorner(before[static_cast<size_t>(i)])) << paths[i].toStdString();
    EXPECT_EQ(exifMake(paths[i]), "TestCam");
  }
  // Nothing left behind beside the photos.
  EXPECT_EQ(QDir(m_root + "/photos").entryList(QDir::Files).size(), 4);

  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));
  EXPECT_EQ(server->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(server->exitCode(), 0);
  const QStringList exports = QDir(m_root + "/cache/Morvask/apptrack").entryList({"*.json"}, QDir::Files);
  ASSERT_EQ(exports.size(), 1);
  QFile exported(m_root + "/cache/Morvask/apptrack/" + exports.first());
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  const QByteArray json = exported.readAll();
  // One correction per message: five messages, five of each event.
  EXPECT_EQ(countOf(json, "image_opened"), 5);
  EXPECT_EQ(countOf(json, "image_saved"), 5);
}

TEST_F(HostProcessTest, ARelativePathNamesThePhotoInTheSendersFolderNotTheServers) {
  for (const char *side : {"server", "host"}) {
    QDir().mkpath(m_root + "/" + side + "/photos");
    writePhoto(m_root + "/" + side + "/photos/a.jpg", 1);
  }
  const QByteArray untouched = fileBytes(m_root + "/server/photos/a.jpg");
  QProcess *server = startServer(m_root + "/server");

  EXPECT_EQ(run({"photos/a.jpg"}, nullptr, m_root + "/host"), 0);
  EXPECT_TRUE(fileBytes(m_root + "/server/photos/a.jpg") == untouched);
  EXPECT_TRUE(fileBytes(m_root + "/host/photos/a.jpg") != untouched);
  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));
}

TEST_F(HostProcessTest, ABitmapIsWrittenBesideItButNeverOverAnotherPhoto) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(80, 90, 100));
  ASSERT_TRUE(image.save(photo("scan.bmp"), "BMP"));
  ASSERT_TRUE(image.save(photo("taken.bmp"), "BMP"));
  writePhoto(photo("taken.jpg"), 1);
  QFile original(photo("taken.jpg"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray originalBytes = original.readAll();
  original.close();
  QProcess *server = startServer();

  EXPECT_EQ(run({photo("scan.bmp")}), 0);
  EXPECT_FALSE(shown(photo("scan.jpg")).isNull());
  EXPECT_EQ(run({photo("taken.bmp")}), 255);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), originalBytes);
  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));
}

TEST_F(HostProcessTest, ADamagedOrReadOnlyPhotoIsAnsweredWithAFailureAndLeftAsItWas) {
  writeDamagedScan(photo("damaged.jpg"));
  QFile damaged(photo("damaged.jpg"));
  ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
  const QByteArray bytes = damaged.readAll();
  damaged.close();
  writePhoto(photo("locked.jpg"), 1);
  QFile::setPermissions(photo("locked.jpg"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  QFile locked(photo("locked.jpg"));
  ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
  const QByteArray lockedBytes = locked.readAll();
  locked.close();

  QProcess *server = startServer();
  EXPECT_NE(run({photo("damaged.jpg")}), 0);
  EXPECT_NE(run({photo("locked.jpg")}), 0);
  ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
  EXPECT_EQ(damaged.readAll(), bytes);
  ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
  EXPECT_EQ(locked.readAll(), lockedBytes);
  EXPECT_EQ(QDir(m_root + "/photos").entryList(QDir::Files | QDir::Hidden).size(), 2);
  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));
}

TEST_F(HostProcessTest, OddNamesAreCorrectedAndEveryRefusalSaysWhyOnOneLine) {
  const QString colons = photo("a::b.jpg"), newline = photo("line\nbreak.jpg");
  writePhoto(colons, 1);
  writePhoto(newline, 1);
  const QByteArray colonsBytes = fileBytes(colons), newlineBytes = fileBytes(newline);
  // A camera RAW file: a TIFF-like header a reader might take for a picture.
  QFile raw(photo("shot.nef"));
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  raw.write(QByteArray("II*\0", 4) + QByteArray(4096, '\x11'));
  raw.close();
  const QByteArray rawBytes = fileBytes(photo("shot.nef"));
  writePhoto(photo("taken.jpg"), 1);
  QImage bitmap(32, 24, QImage::Format_RGB32);
  bitmap.fill(Qt::gray);
  ASSERT_TRUE(bitmap.save(photo("taken.bmp"), "BMP"));
  QProcess *server = startServer();

  QByteArray errors;
  EXPECT_EQ(run({colons}, &errors), 0) << errors.toStdString();
  EXPECT_EQ(run({newline}, &errors), 0) << errors.toStdString();
  EXPECT_TRUE(fileBytes(colons) != colonsBytes);
  EXPECT_TRUE(fileBytes(newline) != newlineBytes);

  struct Case {
    QString path;
    const char *said;
  };
  const Case refusals[] = {
      {photo("shot.nef"), "camera RAW"},
      {photo("missing\n.jpg"), "missing\\n.jpg not corrected"},
      {photo("taken.bmp"), "taken.jpg, which exists"},
  };
  for (const Case &c : refusals) {
    EXPECT_EQ(run({c.path}, &errors), 255) << c.path.toStdString();
    EXPECT_TRUE(errors.contains(c.said)) << c.path.toStdString() << ": " << errors.toStdString();
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
  }
  // Two photos in one message: the server corrects one per start.
  EXPECT_EQ(run({colons, newline}, &errors), 255);
  EXPECT_TRUE(errors.contains("exactly one photo")) << errors.toStdString();
  EXPECT_TRUE(fileBytes(photo("shot.nef")) == rawBytes);
  EXPECT_FALSE(QFile::exists(photo("shot.jpg")));

  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));
  // The server says the same on its own standard error.
  const QByteArray serverErrors = server->readAllStandardError();
  EXPECT_TRUE(serverErrors.contains("camera RAW")) << serverErrors.toStdString();
}

TEST_F(HostProcessTest, BadStartsEndWithTheirCodesAndSayWhy) {
  QFile list(m_root + "/list.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("x\nNo Such Preset\ny\n0.9\n" + photo("a.jpg").toUtf8() + "\n");
  list.close();
  struct Case {
    QStringList arguments;
    int code;
    const char *said;
  };
  const Case cases[] = {
      {{"-p", "Intelligent Auto", "-q", "high"}, 2, "quality"},
      {{"-p", "Intelligent Auto", "-q", "nan"}, 2, "quality"},
      {{"-p", "Intelligent Auto", "-q", "inf"}, 2, "quality"},
      {{"-p", "Intelligent Auto", "-q", "-5"}, 2, "quality"},
      {{"-p", "Intelligent Auto", "-q", "1e9"}, 2, "quality"},
      {{"-p", "Intelligent Auto", "-q", "0.05"}, 2, "quality"},
      {{"-p", "No Such Preset", "-q", "0.9"}, 1, "No Such Preset"},
      {{"-l", m_root + "/no-such-list.txt"}, 1, "no-such-list.txt"},
      {{"-z"}, 1, "z"},
      {{"-p"}, 1, "p"},
      // No server to tell: nothing to do.
      {{"-s"}, 0, ""},
  };
  for (const Case &c : cases) {
    QByteArray errors;
    EXPECT_EQ(run(c.arguments, &errors), c.code) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(errors.contains(c.said))
        << c.arguments.join(' ').toStdString() << ": " << errors.toStdString();
  }
  EXPECT_FALSE(serverListening());
}

TEST_F(HostProcessTest, WithoutADisplayOnlyTheWindowlessModesRun) {
  QFile list(m_root + "/list.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("x\nIntelligent Auto\ny\n0.9\n" + photo("a.jpg").toUtf8() + "\n");
  list.close();
  writePhoto(photo("a.jpg"), 1);
  // No display at all; a DISPLAY whose X server is gone (a closed remote session); a Wayland socket alone,
  // on which Qt 5 does not start by itself.
  const struct {
    const char *name;
    const char *display;
    const char *wayland;
  } cases[] = {{"none", nullptr, nullptr},
               {"stale X display", ":9993", nullptr},
               {"Wayland only", nullptr, "wayland-9993"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    m_env.remove("DISPLAY");
    m_env.remove("WAYLAND_DISPLAY");
    m_env.remove("QT_QPA_PLATFORM");
    if (c.display != nullptr)
      m_env.insert("DISPLAY", c.display);
    if (c.wayland != nullptr)
      m_env.insert("WAYLAND_DISPLAY", c.wayland);
    for (const QStringList &window :
         {QStringList(), QStringList({photo("a.jpg")}), QStringList({"-l", m_root + "/list.txt"})}) {
      QByteArray errors;
      EXPECT_EQ(run(window, &errors), 1) << window.join(' ').toStdString();
      EXPECT_TRUE(errors.contains("display")) << errors.toStdString();
    }
    EXPECT_EQ(run({"-s"}), 0);
    // The export server starts and serves on the offscreen platform.
    QProcess *server = startServer();
    EXPECT_EQ(run({photo("a.jpg")}), 0);
    EXPECT_EQ(run({"-s"}), 0);
    ASSERT_TRUE(server->waitForFinished(kWaitMs));
    EXPECT_EQ(server->exitCode(), 0);
  }
}

TEST_F(HostProcessTest, AWindowPrimaryTakesHandedOverPhotosAndALaterWindowStartOpensNone) {
  writePhoto(photo("a.jpg"), 1);
  writePhoto(photo("b.jpg"), 1);
  writePhoto(photo("c.jpg"), 1);
  QProcess *window = start({photo("a.jpg")});
  const QString startupLock = m_root + "/runtime/VanteloTessaraStartup.lock";
  ASSERT_TRUE(QTest::qWaitFor(
      [&]() {
        return (serverListening() && !QFile::exists(startupLock)) || window->state() == QProcess::NotRunning;
      },
      kWaitMs));
  ASSERT_EQ(window->state(), QProcess::Running);

  EXPECT_EQ(run({photo("b.jpg"), photo("c.jpg")}), 0);
  QFile list(m_root + "/list.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("x\nIntelligent Auto\ny\n0.9\n" + photo("b.jpg").toUtf8() + "\n");
  list.close();
  QByteArray errors;
  EXPECT_EQ(run({"-l", m_root + "/list.txt", photo("b.jpg"), photo("c.jpg")}, &errors), 1);
  EXPECT_TRUE(errors.contains("already running")) << errors.toStdString();
  EXPECT_EQ(window->state(), QProcess::Running);
}

TEST_F(HostProcessTest, AKilledServerBlocksNoLaterStartAndItsWaitingSendersFail) {
  writePhoto(photo("a.jpg"), 1);
  QProcess *server = startServer();
  const pid_t serverPid = static_cast<pid_t>(server->processId());

  // The server stops answering; a sender hands it a photo and waits, then the server dies.
  ::kill(serverPid, SIGSTOP);
  QProcess *sender = start({photo("a.jpg")});
  ASSERT_TRUE(QTest::qWaitFor([&]() { return logContains("sent, waiting for the reply"); }, kWaitMs));
  ::kill(serverPid, SIGKILL);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));
  ASSERT_TRUE(sender->waitForFinished(kWaitMs));
  EXPECT_NE(sender->exitCode(), 0);
  // Its socket is left behind; the next server replaces it, and the wait below is for the new one.
  for (const QString &socket : serverSockets())
    QFile::remove(socket);

  // The next server takes over the dead one's place and serves.
  QProcess *next = startServer();
  EXPECT_EQ(run({photo("a.jpg")}), 0);
  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(next->waitForFinished(kWaitMs));
  EXPECT_EQ(next->exitCode(), 0);
}

// A host starts the program once per photo. While such a start waits for the running server's reply, it
// has mapped the single-instance channel and nothing of the display, the windows, the image libraries or
// the engines: their loading would be time the server waits through for every photo.
TEST_F(HostProcessTest, AHandOverWaitsForItsReplyWithOnlyTheChannelLoaded) {
  writePhoto(photo("a.jpg"), 1);
  const QImage before = shown(photo("a.jpg"));
  QProcess *server = startServer();
  const pid_t serverPid = static_cast<pid_t>(server->processId());
  // Held until the sender has been looked at.
  ::kill(serverPid, SIGSTOP);
  QProcess *sender = start({photo("a.jpg")});
  ASSERT_TRUE(QTest::qWaitFor([&]() { return logContains("sent, waiting for the reply"); }, kWaitMs));
  QFile maps(QString("/proc/%1/maps").arg(sender->processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  ::kill(serverPid, SIGCONT);
  EXPECT_TRUE(mapped.contains("libQt5Network"));
  for (const char *library : {"libQt5Gui", "libQt5Widgets", "VanteloTessaraLRMain", "libexiv2", "libjpeg",
                              "liblcms2", "libsqlite3", "VTPlugin", "platforms/"})
    EXPECT_FALSE(mapped.contains(library)) << library;

  ASSERT_TRUE(sender->waitForFinished(kWaitMs));
  EXPECT_EQ(sender->exitCode(), 0);
  EXPECT_GT(meanDifference(shown(photo("a.jpg")), before), 2.0);
  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));
  EXPECT_EQ(server->exitCode(), 0);
}

namespace {

void writeList(const QString &path, const QByteArray &content) {
  QFile list(path);
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write(content);
}

} // namespace

// The window's film strip still has thumbnail jobs under way when an apply ends the program; whatever
// failed, the process ends with its code. Run a few times: the end raced the jobs.
TEST_F(HostProcessTest, AWindowEndsWithItsCodeAfterAnApplyThatLeftAPhotoUncorrected) {
  writePhoto(photo("good.jpg"), 1);
  writeDamagedScan(photo("damaged.jpg"));
  const QString list = m_root + "/list.txt";
  writeList(list, "x\nIntelligent Auto\ny\n0.9\n" + photo("good.jpg").toUtf8() + "\n" +
                      photo("missing.jpg").toUtf8() + "\n" + photo("damaged.jpg").toUtf8() + "\n");
  m_env.insert("VANTELO_HOST_SCRIPTED_APPLY", "1");
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    QProcess *window = start({"-l", list});
    // A few seconds' work; a hung end never finishes.
    ASSERT_TRUE(window->waitForFinished(60000));
    const QByteArray errors = window->readAllStandardError();
    EXPECT_EQ(window->exitStatus(), QProcess::NormalExit);
    // Apply left the damaged photo as it was: the code that says so.
    EXPECT_EQ(window->exitCode(), 4) << errors.toStdString();
    EXPECT_TRUE(errors.contains("missing.jpg (the file does not exist)")) << errors.toStdString();
  }
}

TEST_F(HostProcessTest, AWindowStartOnBadInputSaysWhatWasWrong) {
  writePhoto(photo("good.jpg"), 1);
  QFile::copy(photo("good.jpg"), photo("shot.dng"));
  QByteArray noise(3000, '\0');
  for (int i = 0; i < noise.size(); ++i)
    noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  const struct {
    const char *name;
    QByteArray list;
    int code;
    QByteArray said;
  } cases[] = {
      {"empty list", QByteArray(), 0, "names no photo"},
      {"random bytes", noise, 1, "not a text file"},
      {"unknown preset", "x\nNo Such Preset\ny\n0.9\n" + photo("good.jpg").toUtf8() + "\n", 0,
       "no preset named \"No Such Preset\"; the photos open with \"Intelligent Auto\""},
      {"only missing photos", "x\nIntelligent Auto\ny\n0.9\n" + photo("gone.jpg").toUtf8() + "\n", 1,
       "gone.jpg (the file does not exist)"},
      // This edition opens no camera RAW file, whatever it holds.
      {"a camera RAW photo",
       "x\nIntelligent Auto\ny\n0.9\n" + photo("good.jpg").toUtf8() + "\n" + photo("shot.dng").toUtf8() +
           "\n",
       0, "1 of 2 photos cannot be opened: " + photo("shot.dng").toUtf8() + " (unsupported format)"},
      {"a folder",
       "x\nIntelligent Auto\ny\n0.9\n" + photo("good.jpg").toUtf8() + "\n" + m_root.toUtf8() + "\n", 0,
       m_root.toUtf8() + " (a folder, not a photo)"},
  };
  // The window applies at once and answers its boxes, so that each start ends.
  m_env.insert("VANTELO_HOST_SCRIPTED_APPLY", "1");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    writeList(m_root + "/list.txt", c.list);
    QByteArray errors;
    EXPECT_EQ(run({"-l", m_root + "/list.txt"}, &errors), c.code) << errors.toStdString();
    EXPECT_TRUE(errors.contains(c.said)) << errors.toStdString();
  }
}

// The start-up lock is the user's own file in the user's own folder: one left by a killed start of the
// user is taken over; one that is not the user's (a link, or another user's file, which only root can
// plant there) is refused at once in one line, never waited on, and left as it is.
TEST_F(HostProcessTest, AStaleStartupLockOfTheUserIsTakenOverAndNoneOfAnotherUserIsTrusted) {
  const QString lock = m_root + "/runtime/VanteloTessaraStartup.lock";
  QProcess gone;
  gone.start("true", QStringList());
  ASSERT_TRUE(gone.waitForStarted(kWaitMs));
  const QByteArray staleText = QByteArray::number(gone.processId()) + "\nVanteloTessaraLR\n" +
                               QSysInfo::machineHostName().toLocal8Bit() + "\n";
  ASSERT_TRUE(gone.waitForFinished(kWaitMs));

  const auto plant = [&](const QByteArray &text) {
    QFile file(lock);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  };
  plant(staleText);
  QProcess *server = startServer();
  EXPECT_EQ(run({"-s"}), 0);
  ASSERT_TRUE(server->waitForFinished(kWaitMs));

  QFile notes(m_root + "/notes.txt");
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("kept\n");
  notes.close();
  ASSERT_TRUE(QFile::link(m_root + "/notes.txt", lock));
  QByteArray errors;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(run({"-s"}, &errors), 255);
  EXPECT_TRUE(errors.contains("symbolic link")) << errors.toStdString();
  EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
  EXPECT_EQ(fileBytes(m_root + "/notes.txt"), QByteArray("kept\n"));

  if (::geteuid() == 0) {
    QFile::remove(lock);
    plant(staleText);
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    EXPECT_EQ(run({"-p", "Intelligent Auto", "-q", "0.9"}, &errors), 255);
    EXPECT_TRUE(errors.contains("belongs to user 65534")) << errors.toStdString();
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_EQ(fileBytes(lock), staleText);
  }
  // Refusals, not waits: the start-up lock's time-out is 30 s.
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_FALSE(serverListening());
}
