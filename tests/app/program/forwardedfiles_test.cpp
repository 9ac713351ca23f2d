/*
 * Checks the byte form in which one start of the program passes its paths to another. Good lists
 * must match what QDataStream writes for a QStringList and come back unchanged; malformed messages
 * must give an empty list and a cleared flag.
 */
#include <gtest/gtest.h>

#include <QDataStream>

#include "app/program/forwardedfiles.h"

namespace {

// Writes just the leading count of a string list, with none of the strings it announces.
QByteArray countOnly(quint32 count) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << count;
  return bytes;
}

TEST(ForwardedFiles, PathsSurviveTheRoundTripInQtsStringListForm) {
  const QStringList paths = {QStringLiteral("/photos/a.jpg"), QStringLiteral("/fotos/été ü.png"), QString()};
  QByteArray expected;
  QDataStream stream(&expected, QIODevice::WriteOnly);
  stream << paths;
  // The expected bytes come from QDataStream itself, so a matching error in encode and decode
  // would still show.
  EXPECT_EQ(ForwardedFiles::encode(paths), expected);
  bool ok = false;
  EXPECT_EQ(ForwardedFiles::decode(expected, &ok), paths);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ForwardedFiles::decode(ForwardedFiles::encode({}), &ok).isEmpty());
  EXPECT_TRUE(ok);
}

struct BadMessage {
  const char *name;
  QByteArray bytes;
};

class ForwardedFilesRefused : public ::testing::TestWithParam<BadMessage> {};

TEST_P(ForwardedFilesRefused, BadMessageOpensNothing) {
  // Starts as true, so that decode has to clear it.
  bool ok = true;
  EXPECT_TRUE(ForwardedFiles::decode(GetParam().bytes, &ok).isEmpty());
  EXPECT_FALSE(ok);
}

QByteArray truncatedPath() {
  QByteArray bytes = ForwardedFiles::encode({QStringLiteral("/photos/a.jpg")});
  // Takes off one and a half UTF-16 units, so the string is shorter than its stated length.
  bytes.chop(3);
  return bytes;
}

QByteArray trailingBytes() {
  return ForwardedFiles::encode({QStringLiteral("/photos/a.jpg")}) + QByteArray("xy");
}

// An empty string takes four bytes, its length alone, so the 80000 zero bytes after the count
// above the cap read as 20000 empty paths.
INSTANTIATE_TEST_SUITE_P(
    Messages, ForwardedFilesRefused,
    ::testing::Values(
        BadMessage{"empty", QByteArray()}, BadMessage{"shortCount", QByteArray("\0\0", 2)},
        BadMessage{"countAboveTheCap", countOnly(ForwardedFiles::maxPaths + 1) + QByteArray(80000, '\0')},
        BadMessage{"countBeyondTheBytes", countOnly(1000)}, BadMessage{"hugeCount", countOnly(0xfffffff0u)},
        BadMessage{"truncatedPath", truncatedPath()}, BadMessage{"trailingBytes", trailingBytes()},
        BadMessage{"nulInAPath", ForwardedFiles::encode({QStringLiteral("/photos/a.png") + QChar(0) +
                                                         QStringLiteral(".bmp")})}),
    [](const ::testing::TestParamInfo<BadMessage> &param) { return std::string(param.param.name); });

TEST(ForwardedFiles, TheCapItselfIsAccepted) {
  QStringList paths;
  for (quint32 i = 0; i < ForwardedFiles::maxPaths; ++i)
    paths.append(QStringLiteral("p"));
  bool ok = false;
  EXPECT_EQ(ForwardedFiles::decode(ForwardedFiles::encode(paths), &ok).size(), int(ForwardedFiles::maxPaths));
  EXPECT_TRUE(ok);
}

} // namespace
