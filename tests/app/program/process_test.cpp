#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include "tests/support/tempdir.h"

namespace {

const int kWaitMs = 30000;

// The program run as a user runs it, from a folder of its own (so that no other test's instance is its
// primary), with user folders of its own and the offscreen platform.
class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_root = QString::fromStdString(m_dir.path().string());
    for (const char *sub : {"data", "cache", "config", "tmp", "runtime", "photos", "bin"})
      QDir().mkpath(m_root + "/" + sub);
    QFile::setPermissions(m_root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_program = m_root + "/bin/Vantelo";
    ASSERT_TRUE(QFile::copy(VTL_PROGRAM, m_program));
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("XDG_DATA_HOME", m_root + "/data");
    m_env.insert("XDG_CACHE_HOME", m_root + "/cache");
    m_env.insert("XDG_CONFIG_HOME", m_root + "/config");
    m_env.insert("XDG_RUNTIME_DIR", m_root + "/runtime");
    m_env.insert("TMPDIR", m_root + "/tmp");
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
  }

  void TearDown() override {
    for (auto &process : m_processes) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(kWaitMs);
      }
    }
  }

  // The RAW library and engines beside the program, as the build tree has them.
  void withPluginFolder() {
    ASSERT_TRUE(QFile::link(QFileInfo(VTL_PROGRAM).absolutePath() + "/VTPlugin", m_root + "/bin/VTPlugin"));
  }

  QProcess *start(const QStringList &arguments, const QProcessEnvironment &env,
                  const QString &workingFolder = QString()) {
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess *process = m_processes.back().get();
    process->setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
      process->setWorkingDirectory(workingFolder);
    process->start(m_program, arguments);
    EXPECT_TRUE(process->waitForStarted(kWaitMs));
    return process;
  }

  int run(const QStringList &arguments, QByteArray *errors = nullptr,
          const QProcessEnvironment *env = nullptr, const QString &workingFolder = QString()) {
    QProcess *process = start(arguments, env != nullptr ? *env : m_env, workingFolder);
    EXPECT_TRUE(process->waitForFinished(kWaitMs));
    if (errors != nullptr)
      *errors = process->readAllStandardError();
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1000;
  }

  QProcessEnvironment quittingAfterFirstPaint() const {
    QProcessEnvironment env = m_env;
    env.insert("VANTELO_QUIT_AFTER_FIRST_PAINT", "1");
    return env;
  }

  QString log() const {
    QFile file(m_root + "/data/Morvask/Vantelo Shared/VanteloTessaraV3.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  QString photo(const QString &name) const {
    const QString path = m_root + "/photos/" + name;
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  TempDir m_dir;
  QString m_root;
  QString m_program;
  QProcessEnvironment m_env;
  std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(ProcessTest, QuitAfterTheWindowShowedEndsWithZeroAndStoresItsState) {
  withPluginFolder();
  const QProcessEnvironment env = quittingAfterFirstPaint();
  EXPECT_EQ(run({}, nullptr, &env), 0);
  EXPECT_TRUE(log().contains("The main window is shown"));
  EXPECT_TRUE(log().contains("DRAVIX handle OK"));
  EXPECT_EQ(QDir(m_root + "/cache/Morvask/apptrack").entryList({"*.json"}, QDir::Files).size(), 1);
  const QSettings settings(m_root + "/config/Morvask/Vantelo Tessara v3.conf", QSettings::IniFormat);
  EXPECT_FALSE(settings.value("WindowGemetry").toByteArray().isEmpty());
  EXPECT_FALSE(settings.value("WindowState").toByteArray().isEmpty());
}

TEST_F(ProcessTest, MissingRawLibraryIsLoggedAndTheProgramRuns) {
  const QProcessEnvironment env = quittingAfterFirstPaint();
  EXPECT_EQ(run({}, nullptr, &env), 0);
  EXPECT_TRUE(log().contains("DRAVIX handle NULL"));
  EXPECT_TRUE(log().contains("The main window is shown"));
}

TEST_F(ProcessTest, OptionFormArgumentEndsWithOne) {
  QByteArray errors;
  EXPECT_EQ(run({"-x"}, &errors), 1);
  EXPECT_TRUE(errors.contains("Unknown option 'x'")) << errors.toStdString();
  EXPECT_FALSE(log().contains("The main window is shown"));
}

// No display at all; a DISPLAY whose X server is gone (a closed remote session); a Wayland socket alone,
// on which Qt 5 does not start by itself.
TEST_F(ProcessTest, WithoutADisplayItSaysSoInOneLine) {
  const struct {
    const char *name;
    const char *display;
    const char *wayland;
    const char *said;
  } cases[] = {{"none", nullptr, nullptr, "xvfb-run"},
               {"stale X display", ":9993", nullptr, "\":9993\" cannot be reached"},
               {"Wayland only", nullptr, "wayland-9993", "xvfb-run"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = m_env;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(name);
    if (c.display != nullptr)
      env.insert("DISPLAY", c.display);
    if (c.wayland != nullptr)
      env.insert("WAYLAND_DISPLAY", c.wayland);
    QByteArray errors;
    EXPECT_EQ(run({photo("a.jpg")}, &errors, &env), 1);
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("display")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(c.said)) << errors.toStdString();
  }
}

TEST_F(ProcessTest, SecondStartHandsItsPhotosToTheFirst) {
  QProcess *primary = start({}, m_env);
  ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains("The main window is shown"); }, kWaitMs));
  EXPECT_EQ(run({photo("a.jpg"), photo("b.jpg")}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("Opening 2 forwarded paths"); }, kWaitMs))
      << log().toStdString();
  // An empty start forwards an empty list, which opens nothing.
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("Opening 0 forwarded paths"); }, kWaitMs));
  EXPECT_EQ(primary->state(), QProcess::Running);
}

// A second start run in another folder than the first: its relative path names the file of its own
// folder, not one of the first start's.
TEST_F(ProcessTest, ARelativePathOfASecondStartNamesTheFileInItsFolder) {
  QDir().mkpath(m_root + "/elsewhere");
  QProcess *primary = start({}, m_env, m_root + "/elsewhere");
  ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains("The main window is shown"); }, kWaitMs));
  const QString path = photo("here.jpg");
  EXPECT_EQ(run({"here.jpg"}, nullptr, nullptr, m_root + "/photos"), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("Opening 1 forwarded paths"); }, kWaitMs));
  // The first start opens it by its whole path.
  EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains(path); }, kWaitMs)) << log().toStdString();
  EXPECT_FALSE(log().contains("Not opened:")) << log().toStdString();
  EXPECT_EQ(primary->state(), QProcess::Running);
}

// The start-up lock is opened only as the user's own file: a link planted under its name is refused in
// one line, at once, and what it points to is left as it was.
TEST_F(ProcessTest, AStartupLockThatIsALinkIsRefusedInOneLine) {
  QFile notes(m_root + "/notes.txt");
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("kept\n");
  notes.close();
  ASSERT_TRUE(QFile::link(m_root + "/notes.txt", m_root + "/runtime/VanteloSolvenneStartup.lock"));
  QByteArray errors;
  EXPECT_EQ(run({photo("a.jpg")}, &errors), 255);
  EXPECT_TRUE(errors.contains("symbolic link")) << errors.toStdString();
  EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
  ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
  EXPECT_EQ(notes.readAll(), QByteArray("kept\n"));
  EXPECT_FALSE(log().contains("The main window is shown"));
}

} // namespace
