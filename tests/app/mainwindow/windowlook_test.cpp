#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QDir>

#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/textfit.h"
#include "widgets/thumbnailwidget.h"

namespace {

// The main window under the program's style sheet and font.
class WindowLookTest : public LookedWindowTest {
protected:
  void SetUp() override {
    LookedWindowTest::SetUp();
    QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  }

  static void keepGrab(QWidget *widget, const QString &name) {
    EXPECT_TRUE(widget->grab().save(QStringLiteral(VTL_GRAB_DIR "/%1.png").arg(name)));
  }
};

TEST_F(WindowLookTest, TheOpenPhotosListShowsTheFileNameWhole) {
  TestWindow *window =
      showWindow({photo(QStringLiteral("IMG_2041.jpg")), photo(QStringLiteral("harbour.jpg"))});
  auto *list = window->ui()->openFileBrowser->findChild<QComboBox *>(QStringLiteral("filenameComboBox"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }));
  expectComboTextWhole(list, "open photos");
  EXPECT_EQ(window->ui()->openFileBrowser->height(), 26);
  keepGrab(window->ui()->statusFrame, QStringLiteral("mainwindow-statusbar"));
}

TEST_F(WindowLookTest, WithNoPhotoTheLookTilesShowNoEmptyFrames) {
  TestWindow *window = showWindow({}, QSize(1600, 1000));
  QList<ThumbnailWidget *> tiles;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        tiles.clear();
        for (ThumbnailWidget *tile : window->ui()->looksViewWidget->findChildren<ThumbnailWidget *>())
          if (tile->isVisible())
            tiles.append(tile);
        for (ThumbnailWidget *tile : tiles)
          if (tile->isLoading() || tile->height() > 24)
            return false;
        return !tiles.isEmpty();
      },
      30000));
  // The names stand in rows one below the other, not spread over the browser.
  int lowest = 0;
  int highest = 1 << 30;
  for (ThumbnailWidget *tile : tiles) {
    lowest = std::max(lowest, tile->mapTo(window, QPoint(0, 0)).y());
    highest = std::min(highest, tile->mapTo(window, QPoint(0, 0)).y());
  }
  EXPECT_LE(lowest - highest, (int(tiles.size()) + 1) / 2 * 40);
  for (ThumbnailWidget *tile : tiles)
    EXPECT_LE(tile->height(), 24) << tile->name().toStdString() << " hint " << tile->sizeHint().height() << " loading " << tile->isLoading() << " key " << tile->imageCacheKey();
  keepGrab(window->ui()->left_toolbar, QStringLiteral("mainwindow-home-looks"));
}

// The same window in the language of the parameter.
class LanguageWindowLookTest : public WindowLookTest, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    WindowLookTest::SetUp();
    m_language.reset(Environment::appTranslator(QLocale(QLatin1String(GetParam()))));
    ASSERT_TRUE(m_language);
    QCoreApplication::installTranslator(m_language.get());
  }
  void TearDown() override {
    WindowLookTest::TearDown();
    QCoreApplication::removeTranslator(m_language.get());
  }

  std::unique_ptr<QTranslator> m_language;
};

TEST_P(LanguageWindowLookTest, TheRightColumnsHelpAndFoldButtonsStandInLine) {
  TestWindow *window = showWindow();
  QWidget *column = window->ui()->rightToolbarScrollAreaContents;
  const auto left = [&](QWidget *widget) { return widget->mapTo(column, QPoint(0, 0)).x(); };
  QWidget *toneHeader = window->ui()->toneWidget->findChild<QWidget *>(QStringLiteral("frame"));
  ASSERT_NE(toneHeader, nullptr);
  QWidget *toneFold = toneHeader->findChild<QWidget *>(QStringLiteral("showButton"));
  const int help = left(toneHeader->findChild<QWidget *>(QStringLiteral("helpButton")));
  int headers = 0;
  for (QWidget *helpButton : column->findChildren<QWidget *>(QStringLiteral("helpButton"))) {
    if (!helpButton->isVisibleTo(column))
      continue;
    QWidget *header = helpButton->parentWidget();
    QWidget *panel = header;
    while (panel->parentWidget() != column)
      panel = panel->parentWidget();
    const std::string name = std::string(panel->metaObject()->className()) + " " + GetParam();
    ++headers;
    QWidget *foldButton = header->findChild<QWidget *>(QStringLiteral("showButton"));
    ASSERT_NE(foldButton, nullptr) << name;
    EXPECT_EQ(left(foldButton), left(toneFold)) << name;
    EXPECT_EQ(foldButton->width(), toneFold->width()) << name;
    // The RAW panel's header sets its menu button between the two.
    if (header->findChild<QWidget *>(QStringLiteral("rawMenuButton")) == nullptr) {
      EXPECT_EQ(left(helpButton), help) << name;
    }
  }
  EXPECT_GE(headers, 10);
  keepGrab(column, QStringLiteral("mainwindow-rightcolumn-%1").arg(QLatin1String(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWindowLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
