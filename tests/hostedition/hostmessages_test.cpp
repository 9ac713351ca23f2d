/*
 * Sends path lists and replies through the host message format and back, without any socket. A
 * path list is a header followed by, for each path, its decimal length, a newline and the path
 * itself, so no character has to serve as a separator. Damaged lists must yield no path at all
 * rather than the part that could be read.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "hostedition/start/hostmessages.h"

namespace {

// The names imitate the framing itself, such as a line holding just "12". The empty list must also
// succeed, so ok is what tells it from a damaged message.
TEST(HostMessagesTest, EveryPathArrivesAsItWasSent) {
  const QStringList lists[] = {
      {QStringLiteral("/photos/a::b.jpg")},
      {QStringLiteral("/photos/line\nbreak.jpg"), QStringLiteral("/photos/c.jpg")},
      {QStringLiteral("/p/:"), QStringLiteral("::"), QStringLiteral("/p/\r\n12\n"), QStringLiteral("/p/a:b")},
      {QStringLiteral("/photos/\u00e9t\u00e9 \U0001F4F7.jpg"), QStringLiteral("/photos/quit")},
      {},
  };
  for (const QStringList &paths : lists) {
    bool ok = false;
    EXPECT_EQ(HostMessages::splitPaths(HostMessages::joinPaths(paths), &ok), paths)
        << paths.join('|').toStdString();
    EXPECT_TRUE(ok);
  }
  // An empty path names no photo.
  EXPECT_EQ(HostMessages::splitPaths(HostMessages::joinPaths({"", "/a.jpg", ""})), QStringList({"/a.jpg"}));
  // A photo called "quit" must not be mistaken for the command that ends the server.
  EXPECT_NE(HostMessages::joinPaths({QStringLiteral("quit")}), HostMessages::quit);
}

TEST(HostMessagesTest, AnythingButAWholePathListGivesNoPath) {
  const QByteArray good = HostMessages::joinPaths({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")});
  QByteArray tooMany = HostMessages::pathsHeader;
  // The <= makes one entry more than maxPaths; each is well formed, so just the count is wrong.
  for (int i = 0; i <= HostMessages::maxPaths; ++i)
    tooMany += "1\nx";
  const QByteArray cases[] = {
      "",
      "/a.jpg",
      "/a.jpg::/b.jpg::",
      "quit",
      good.left(good.size() - 1),               // cut in a path
      good + "5",                               // a length without its newline
      HostMessages::pathsHeader + "9\n/a.jpg",  // longer than what follows
      HostMessages::pathsHeader + "-1\n/a.jpg", // a sign
      HostMessages::pathsHeader + "+6\n/a.jpg",
      HostMessages::pathsHeader + "\n/a.jpg",           // no digits
      HostMessages::pathsHeader + "9999999999\n/a.jpg", // beyond any length
      tooMany,
      // A NUL ends a name where the file system reads it: the path would name another file.
      HostMessages::pathsHeader + "11\n" + QByteArray("/a.png\0.bmp", 11),
  };
  for (const QByteArray &message : cases) {
    // Starts as true, so the check below fails unless splitPaths clears it.
    bool ok = true;
    EXPECT_TRUE(HostMessages::splitPaths(message, &ok).isEmpty()) << message.left(60).toStdString();
    EXPECT_FALSE(ok) << message.left(60).toStdString();
  }
}

TEST(HostMessagesTest, ARefusalCarriesItsCodeAndItsReasonOnOneLine) {
  const QByteArray refused = HostMessages::reply(-1, QStringLiteral("/p/a\nb.cr2 not corrected:\x01 RAW"));
  EXPECT_EQ(HostMessages::replyCode(refused), -1);
  EXPECT_EQ(HostMessages::replyReason(refused), QStringLiteral("/p/a\\nb.cr2 not corrected:\\x01 RAW"));
  // A raw newline in the reason would be a second one here; it travels as a backslash and an n
  // instead.
  EXPECT_EQ(refused.count('\n'), 1);
  struct Case {
    QByteArray reply;
    int code;
  };
  // Text without a number reads as 0, the same as an explicit "0".
  const Case plain[] = {{"0", 0}, {"5", 5}, {"-1", -1}, {"x", 0}, {"", 0}, {"-1\n", -1}};
  for (const Case &c : plain)
    EXPECT_EQ(HostMessages::replyCode(c.reply), c.code) << c.reply.toStdString();
  EXPECT_TRUE(HostMessages::replyReason("-1").isEmpty());
}

} // namespace
