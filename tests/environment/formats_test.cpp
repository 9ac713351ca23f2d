/*
 * Stores lists of picture format names in Environment and checks which file suffixes then count as
 * openable or raw. A test sets the list with setSupportedFormats, then reads its expanded form or
 * asks about single suffixes. The list is static state that outlives a test, so the fixture
 * empties it afterwards.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "environment/environment.h"

namespace {

class FormatsTest : public ::testing::Test {
protected:
  // The test of an empty list stores nothing itself, so a list left behind by another test would
  // make it fail.
  void TearDown() override { Environment::setSupportedFormats({}); }
};

TEST_F(FormatsTest, RawExtensionsAreTheFifteenInOrder) {
  EXPECT_EQ(Environment::rawExtensions(), (QStringList{"nef", "orf", "cr2", "raw", "pef", "arw", "nrw", "srw",
                                                       "rw2", "dng", "rwl", "raf", "crw", "mrw", "dcr"}));
}

// JPEG and jpg both expand to the pair jpg, jpeg, and TIF and Tiff to tif, tiff. BMP is lowered to
// bmp, while WebP keeps its spelling.
TEST_F(FormatsTest, OpenableFormatsExpandTheStoredNames) {
  struct Case {
    QStringList stored;
    QStringList openable;
  };
  const Case cases[] = {
      {{"JPEG", "TIF", "BMP", "PNG"}, {"jpg", "jpeg", "tif", "tiff", "bmp", "png"}},
      {{"JPEG", "TIF", "bmp", "png"}, {"jpg", "jpeg", "tif", "tiff", "bmp", "png"}},
      {{"jpg", "Tiff"}, {"jpg", "jpeg", "tif", "tiff"}},
      {{"png", "WebP"}, {"png", "WebP"}},
      {{}, {}},
  };
  for (const Case &c : cases) {
    Environment::setSupportedFormats(c.stored);
    EXPECT_EQ(Environment::openableFormats(), c.openable) << c.stored.join(',').toStdString();
    // Expansion must leave the stored names as they were given.
    EXPECT_EQ(Environment::supportedFormats(), c.stored);
  }

  Environment::setSupportedFormats(QStringList{"JPEG", "TIF", "bmp", "png"} + Environment::rawExtensions());
  EXPECT_EQ(Environment::openableFormats(),
            QStringList({"jpg", "jpeg", "tif", "tiff", "bmp", "png"}) + Environment::rawExtensions());
}

TEST_F(FormatsTest, SuffixChecksIgnoreCase) {
  Environment::setSupportedFormats(QStringList{"JPEG", "TIF", "bmp", "png"} + Environment::rawExtensions());
  struct Case {
    const char *suffix;
    bool openable;
    bool raw;
  };
  // The suffix "jp" guards against matching by prefix. The empty suffix is refused here because a
  // list is stored.
  const Case cases[] = {
      {"JPG", true, false}, {"Tiff", true, false}, {"jpeg", true, false}, {"NEF", true, true},
      {"dcr", true, true},  {"gif", false, false}, {"", false, false},    {"jp", false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Environment::isOpenableFormat(QString::fromLatin1(c.suffix)), c.openable) << c.suffix;
    EXPECT_EQ(Environment::isRawExtension(QString::fromLatin1(c.suffix)), c.raw) << c.suffix;
  }
}

TEST_F(FormatsTest, WithoutStoredFormatsEverySuffixIsOpenable) {
  EXPECT_TRUE(Environment::isOpenableFormat(QStringLiteral("gif")));
  EXPECT_TRUE(Environment::isOpenableFormat(QString()));
}

TEST_F(FormatsTest, TheHostEditionsListHasNoRawSuffix) {
  Environment::setSupportedFormats({"JPEG", "TIF", "BMP", "PNG"});
  // Openable follows the stored list, raw does not: nef is raw even while it cannot be opened.
  EXPECT_FALSE(Environment::isOpenableFormat(QStringLiteral("nef")));
  EXPECT_TRUE(Environment::isRawExtension(QStringLiteral("nef")));
}

} // namespace
