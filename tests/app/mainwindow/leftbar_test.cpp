#include <memory>

#include <QAbstractButton>
#include <QScrollBar>

#include "tests/app/mainwindow/windowfixture.h"
#include "widgets/thumbnailcategoryview.h"
#include "widgets/thumbnailwidget.h"

namespace {

struct WindowSize {
  const char *name;
  QSize size;
};

void PrintTo(const WindowSize &row, std::ostream *out) {
  *out << row.name;
}

// The left bar's two browsers in the real window, under the program's style sheet and font, with a photo
// open so that their tiles show it.
class LeftBarTest : public LookedWindowTest, public ::testing::WithParamInterface<WindowSize> {
protected:
  // A 3:2 landscape photo, as most cameras take them; its tiles wait for their pictures.
  void openPhoto(const QSize &windowSize) {
    showWindow({photo(QStringLiteral("street.jpg"), QSize(960, 640))}, windowSize);
    for (QWidget *browser : {presets(), looks()}) {
      ThumbnailWidget *tile = firstTile(browser);
      ASSERT_NE(tile, nullptr) << browser->objectName().toStdString();
      ASSERT_TRUE(QTest::qWaitFor([tile] { return tile->imageCacheKey() != 0 && !tile->isLoading(); }, 30000))
          << browser->objectName().toStdString();
    }
    QApplication::processEvents();
  }

  QWidget *presets() const { return m_window->ui()->presetWidget; }
  QWidget *looks() const { return m_window->ui()->looksViewWidget; }
  static ThumbnailCategoryView *tiles(QWidget *browser) {
    return browser->findChild<ThumbnailCategoryView *>(QStringLiteral("thumbnailCategoryView"));
  }
  static ThumbnailWidget *firstTile(QWidget *browser) {
    ThumbnailCategoryView *view = tiles(browser);
    const QModelIndex group = view->model()->index(0, 0);
    return view->thumbnailWidget(view->model()->index(0, 0, group));
  }

  // The tile with its caption lies whole in the part of its browser that can be seen.
  static bool wholeInView(QWidget *browser) {
    ThumbnailWidget *tile = firstTile(browser);
    QWidget *viewport = tiles(browser)->viewport();
    const QRect shown(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
    return tile->isVisible() && viewport->rect().contains(shown);
  }
};

// The two browsers have the same stretch: they share the bar's height evenly, each showing its first row of
// tiles whole and scrolling to the rest.
TEST_P(LeftBarTest, BrowsersShareTheBarAndShowTheirFirstRowWhole) {
  openPhoto(GetParam().size);
  EXPECT_NEAR(presets()->height(), looks()->height(), 1);
  EXPECT_TRUE(wholeInView(presets()));
  EXPECT_TRUE(wholeInView(looks()));
  EXPECT_GT(tiles(looks())->verticalScrollBar()->maximum(), 0);

  QDir().mkpath(VTL_GRAB_DIR);
  m_window->grab().save(QStringLiteral(VTL_GRAB_DIR "/leftbar-%1.png").arg(QLatin1String(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LeftBarTest,
                         ::testing::Values(WindowSize{"fullhd", QSize(1920, 1080)},
                                           WindowSize{"hd", QSize(1280, 720)}),
                         [](const ::testing::TestParamInfo<WindowSize> &row) { return row.param.name; });

// A folded browser gives the other the room it leaves.
TEST_F(LeftBarTest, FoldingOneBrowserGivesTheOtherItsRoom) {
  openPhoto(QSize(1920, 1080));
  const int both = presets()->height() + looks()->height();
  auto fold = [](QWidget *browser) {
    QTest::mouseClick(browser->findChild<QAbstractButton *>(QStringLiteral("showButton")), Qt::LeftButton);
    QApplication::processEvents();
  };
  fold(presets());
  EXPECT_EQ(presets()->height() + looks()->height(), both);
  EXPECT_LT(presets()->height(), 40);
  fold(presets());
  fold(looks());
  EXPECT_EQ(presets()->height() + looks()->height(), both);
  EXPECT_LT(looks()->height(), 40);
}

} // namespace
