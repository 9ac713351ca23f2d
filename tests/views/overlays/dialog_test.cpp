/*
 * Types text into the custom aspect ratio dialog and checks what the fields accept, when OK is
 * enabled and what ratio comes out. Key clicks go through the line edits' validation one character
 * at a time, as real typing does, which setText would bypass. The ratio is width divided by
 * height, and the OK button has to agree with isInputValid.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "views/overlays/cropcustomaspectratiodialog.h"

namespace {

struct Entry {
  // Becomes part of the test's name, for which GoogleTest accepts letters, digits and underscores
  // but no spaces.
  const char *name;
  const char *width;
  const char *height;
  bool ok;
};

class RatioEntryTest : public ::testing::TestWithParam<Entry> {};

QLineEdit *field(QDialog &dialog, const char *name) {
  return dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
}

TEST_P(RatioEntryTest, OkOnlyForARatioFromAHundredthTo999Point9) {
  CropCustomAspectRatioDialog dialog;
  // An untouched dialog has no ratio yet, so OK starts disabled and typing has to enable it.
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  QTest::keyClicks(field(dialog, "aspectRatioWidthLineEdit"), QString::fromLatin1(GetParam().width));
  QTest::keyClicks(field(dialog, "aspectRatioHeightLineEdit"), QString::fromLatin1(GetParam().height));
  EXPECT_EQ(dialog.okButton()->isEnabled(), GetParam().ok);
  EXPECT_EQ(dialog.isInputValid(), GetParam().ok);
}

// The limits themselves are accepted: 1 / 100 is 0.01 and 999.9 / 1 is the largest. 1 / 200 is
// 0.005 and too small; an empty field or a zero height gives no ratio.
INSTANTIATE_TEST_SUITE_P(
    Entries, RatioEntryTest,
    ::testing::Values(Entry{"oneHundredth", "1", "100", true}, Entry{"largest", "999.9", "1", true},
                      Entry{"belowAHundredth", "1", "200", false}, Entry{"aboveLargest", "1000", "1", false},
                      Entry{"emptyWidth", "", "1", false}, Entry{"zeroHeight", "4", "0", false}),
    [](const ::testing::TestParamInfo<Entry> &row) { return std::string(row.param.name); });

TEST(RatioDialogTest, RefusesASixthDecimalAndAMinusSign) {
  CropCustomAspectRatioDialog dialog;
  QLineEdit *width = field(dialog, "aspectRatioWidthLineEdit");
  QTest::keyClicks(width, QStringLiteral("1.123456"));
  // The sixth decimal is dropped as it is typed, while the text before it stays.
  EXPECT_EQ(width->text(), QStringLiteral("1.12345"));
  QLineEdit *height = field(dialog, "aspectRatioHeightLineEdit");
  QTest::keyClicks(height, QStringLiteral("-2"));
  EXPECT_EQ(height->text(), QStringLiteral("2"));
  EXPECT_NEAR(dialog.ratio(), 1.12345 / 2, 1e-12);
}

TEST(RatioDialogTest, NoNumberGivesOne) {
  CropCustomAspectRatioDialog dialog;
  // With both fields empty the ratio falls back to 1, so a caller gets a usable number.
  EXPECT_DOUBLE_EQ(dialog.ratio(), 1.0);
}

TEST(RatioDialogTest, ReadsTheNumbersInTheUsersLocale) {
  // A default-constructed QLocale copies the current default, which is put back at the end so that
  // later tests are not run in German.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    // Created after the default changes and destroyed before it is restored, so the dialog lives
    // entirely in the German locale, where the comma is the decimal separator.
    CropCustomAspectRatioDialog dialog;
    QTest::keyClicks(field(dialog, "aspectRatioWidthLineEdit"), QStringLiteral("1,5"));
    QTest::keyClicks(field(dialog, "aspectRatioHeightLineEdit"), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(dialog.ratio(), 1.5);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
  }
  QLocale::setDefault(previous);
}

TEST(RatioDialogTest, TheFormCarriesItsNamesAndTitle) {
  CropCustomAspectRatioDialog dialog;
  EXPECT_EQ(dialog.objectName(), QStringLiteral("CropCustomAspectRatioDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter Custom Aspect Ratio"));
  EXPECT_EQ(dialog.accessibleName(), QStringLiteral("cropCustomAspectRatioDialog"));
  for (const char *name :
       {"label", "aspectRatioWidthLineEdit", "label_2", "aspectRatioHeightLineEdit", "buttonBox"}) {
    auto *child = dialog.findChild<QWidget *>(QString::fromLatin1(name));
    // Stops here on a missing child, since the next line would use the null pointer.
    ASSERT_NE(child, nullptr) << name;
    EXPECT_EQ(child->accessibleName(),
              QStringLiteral("cropCustomAspectRatioDialog/") + QString::fromLatin1(name));
  }
}

} // namespace
