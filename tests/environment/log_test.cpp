/*
 * Sends messages through Environment's log handler, directly or by way of Qt, and reads the
 * resulting log file back from disk. The data folders have to exist before a message arrives, so
 * the fixture creates them first. Tests that call initLogging change the process-wide Qt message
 * handler, which is put back afterwards.
 */
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "environment/environment.h"
#include "tests/environment/environmentfixture.h"

namespace {

class LogTest : public EnvironmentFixture {
protected:
  void SetUp() override {
    EnvironmentFixture::SetUp();
    Environment::createDataFolders();
  }
  // A null handler restores Qt's default, so messages of later tests don't end up in this log.
  void TearDown() override { qInstallMessageHandler(nullptr); }

  // Returns no lines when the log can't be opened. A log with text in it must end in a newline,
  // which shows that the last message was written whole.
  QStringList logLines() const {
    QFile log(Environment::logFilePath());
    if (!log.open(QIODevice::ReadOnly))
      return {};
    const QString text = QString::fromLocal8Bit(log.readAll());
    EXPECT_TRUE(text.isEmpty() || text.endsWith(QLatin1Char('\n')));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  void writeLogOfSize(qint64 size) const {
    QFile log(Environment::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    ASSERT_EQ(log.write(QByteArray(static_cast<int>(size), 'x')), size);
  }
};

const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d");

TEST_F(LogTest, EachLevelWritesOneLineWithStampLevelMessageAndSource) {
  struct Case {
    QtMsgType type;
    const char *word;
  };
  // QtFatalMsg is left out because handling it ends the process; it has a death test of its own.
  const Case cases[] = {
      {QtDebugMsg, "Debug"}, {QtInfoMsg, "Info"}, {QtWarningMsg, "Warning"}, {QtCriticalMsg, "Critical"}};
  const QMessageLogContext context("loader.cpp", 42, "void Loader::run()", "default");
  for (const Case &c : cases)
    Environment::messageHandler(c.type, context, QStringLiteral("file missing: a.jpg"));

  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 4);
  for (int i = 0; i < 4; ++i) {
    // The pattern is anchored at both ends, so extra text around the line fails too. Dots and
    // brackets of the expected text are escaped to match literally.
    const QRegularExpression form(QStringLiteral("^") + kStamp + QStringLiteral(" ") +
                                  QLatin1String(cases[i].word) +
                                  QStringLiteral(": file missing: a\\.jpg \\(loader\\.cpp:42, void "
                                                 "Loader::run\\(\\)\\)$"));
    EXPECT_TRUE(form.match(lines[i]).hasMatch()) << lines[i].toStdString();
  }
}

TEST_F(LogTest, AContextWithoutSourceStillGivesALine) {
  Environment::messageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("release build"));
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Warning: release build ((null):0, (null))")))
      << lines[0].toStdString();
}

TEST_F(LogTest, MessagesAreLostWhileTheSharedFolderIsMissing) {
  // SetUp made this folder. The handler doesn't create it again, so the message leaves no file.
  QDir(Environment::sharedDataFolder()).removeRecursively();
  Environment::messageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("too early"));
  EXPECT_FALSE(QFileInfo::exists(Environment::logFilePath()));
}

TEST_F(LogTest, InitLoggingDeletesOnlyALogOverTheLimit) {
  struct Case {
    qint64 size;
    bool kept;
  };
  // The limit itself is still allowed: 1000000 bytes stay, one byte more is deleted.
  for (const Case c : {Case{1000001, false}, Case{1000000, true}, Case{10, true}}) {
    writeLogOfSize(c.size);
    Environment::initLogging();
    // Unhooks the handler that initLogging installed, so that no Qt message can write to the log
    // before it is checked.
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(QFileInfo::exists(Environment::logFilePath()), c.kept) << c.size;
    QFile::remove(Environment::logFilePath());
  }
}

TEST_F(LogTest, InitLoggingRoutesQtMessagesToTheFileWhichThenGrowsWithoutLimit) {
  // A log of exactly the limit survives initLogging. Its filler has no newline, so the message
  // lands on the same line, which is why the test looks for contained text.
  writeLogOfSize(Environment::maxLogFileSize);
  Environment::initLogging();
  qWarning("after start %d", 7);
  qInstallMessageHandler(nullptr);

  const QStringList lines = logLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().contains(QStringLiteral(" Warning: after start 7 (")));
  EXPECT_GT(QFileInfo(Environment::logFilePath()).size(), Environment::maxLogFileSize);
}

TEST_F(LogTest, AFatalMessageIsWrittenAndThenEndsTheProcess) {
  const QMessageLogContext context("main.cpp", 7, "int main()", "default");
  // The call runs in a child process, and the parent then reads the line the child left on disk.
  // The empty pattern accepts whatever the child prints.
  EXPECT_DEATH(Environment::messageHandler(QtFatalMsg, context, QStringLiteral("cannot go on")), "");
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Fatal: cannot go on (main.cpp:7, int main())")));
}

} // namespace
