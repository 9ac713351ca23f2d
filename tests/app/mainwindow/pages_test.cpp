#include <algorithm>

#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

#include "document/openfilemanager.h"
#include "document/preloadbudget.h"
#include "model/qvtlparams.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "views/imagearea.h"
#include "views/pageitemwidget.h"

namespace {

bool corrected(const SharedVtlImage &image) {
  return image->loadStatus() == CORRECTED && image->platform() != nullptr;
}

bool shown(TestWindow *window, const SharedVtlImage &image) {
  return window->ui()->pageGridView->images() == QList<SharedVtlImage>{image} &&
         image->visibilityStatus() == VISIBLE && corrected(image);
}

class PagesTest : public WindowTest {
protected:
  QStringList photos(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i)
      paths.append(photo(QStringLiteral("p%1.jpg").arg(i)));
    return paths;
  }
  QList<SharedVtlImage> open(TestWindow *window) const { return window->openFileManager()->openImages(); }
};

struct PreloadCase {
  const char *name;
  int count;
  int current;
  QList<int> expected;
};

TEST_F(PagesTest, PhotosToPreloadFollowThePageAndWrapRound) {
  const PreloadCase cases[] = {
      {"five, current 1", 5, 1, {2, 3, 4}},
      {"three, current 2", 3, 2, {0, 1}},
      {"one", 1, 0, {}},
      {"six, current 4", 6, 4, {5, 0, 1}},
  };
  for (const PreloadCase &row : cases) {
    SCOPED_TRACE(row.name);
    // Photos that exist: a start-up path that cannot be read is refused before it is listed.
    TestWindow *window = makeWindow(photos(row.count));
    window->openFileManager()->setCurrentFileIndex(row.current);
    QList<SharedVtlImage> expected;
    for (int index : row.expected)
      expected.append(open(window).at(index));
    EXPECT_EQ(window->imagesToPreload(window->openFileManager()->pageImages()), expected);
    EXPECT_TRUE(window->imagesToPreload({}).isEmpty());
  }
}

TEST_F(PagesTest, OpenedPhotoShowsCorrectedAndTheNextOnesPreloadBelowThePage) {
  TestWindow *window = showWindow(photos(5));
  window->openFileManager()->setCurrentFileIndex(1);
  const QList<SharedVtlImage> images = open(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[1]); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return corrected(images[2]) && corrected(images[3]) && corrected(images[4]); }, 30000));
  EXPECT_EQ(images[2]->loadPriority(), 500);
  EXPECT_EQ(images[3]->loadPriority(), 499);
  EXPECT_EQ(images[4]->loadPriority(), 498);
  // Photo 0 was on the first page shown and is kept, but never given a preload priority.
  EXPECT_GT(images[0]->loadPriority(), 999);
  EXPECT_EQ(window->ui()->progressLabel->text(), QString());
  EXPECT_TRUE(window->ui()->actionSave->isEnabled());
  EXPECT_TRUE(window->ui()->pageGridView->isVisible());
}

TEST_F(PagesTest, PageRequestsDuringALoadAreDroppedAndTheLatestPageIsShown) {
  TestWindow *window = showWindow(photos(3));
  const QList<SharedVtlImage> images = open(window);
  // Two moves before the first page has loaded: the middle page is never laid out on its own.
  window->openFileManager()->setCurrentFileIndex(1);
  QCoreApplication::processEvents();
  window->openFileManager()->setCurrentFileIndex(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[2]); }, 30000));
  EXPECT_EQ(window->openFileManager()->currentImage(), images[2]);
}

TEST_F(PagesTest, CloseAllDuringALoadBringsTheHomeScreenAndLaterPagesStillShow) {
  TestWindow *window = showWindow(photos(3));
  QCoreApplication::processEvents();
  window->ui()->actionCloseAll->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->ui()->homeScreen->isVisible(); }, 30000));
  EXPECT_FALSE(window->ui()->pageGridView->isVisible());
  EXPECT_FALSE(window->ui()->actionSave->isEnabled());
  EXPECT_FALSE(window->ui()->actionClose->isEnabled());
  EXPECT_FALSE(window->ui()->actionExport_To_API->isEnabled());

  window->openFiles({photo(QStringLiteral("later.jpg"))}, true);
  const SharedVtlImage later = window->openFileManager()->currentImage();
  ASSERT_TRUE(later);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown(window, later); }, 30000));
  EXPECT_FALSE(window->ui()->homeScreen->isVisible());
}

TEST_F(PagesTest, FullSizePhotosOffThePageTrimToOneEarliestFirst) {
  TestWindow *window = showWindow(photos(4));
  const QList<SharedVtlImage> images = open(window);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(images.begin(), images.end(),
                           [](const SharedVtlImage &i) { return corrected(i); });
      },
      30000));
  // Three photos off the page hold their full size; the page's own does not count here.
  images[0]->setAvailableImages(images[0]->availableImages() & ~VtlImage::FULLRES_ORIGINAL);
  for (int i = 1; i < 4; ++i)
    images[i]->setAvailableImages(images[i]->availableImages() | VtlImage::FULLRES_ORIGINAL);
  window->startupOptions()->preloadSizeRatio = 0;
  // Room for two of them: three trim to one.
  window->startupOptions()->maxPreloadedFullBytes = 2 * PreloadBudget::fullSizeCost(*images[1]);
  // A refresh does nothing while a preview load is still pending, so it is asked for until it runs.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        window->updatePreloadCache(window->openFileManager()->pageImages(), false);
        return images[1]->platform() == nullptr || images[2]->platform() == nullptr;
      },
      30000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return images[1]->platform() == nullptr && images[2]->platform() == nullptr; }, 30000));
  EXPECT_NE(images[3]->platform(), nullptr);
  EXPECT_NE(images[0]->platform(), nullptr);
}

TEST_F(PagesTest, PreviewsAboveTheLimitTrimToHalfSparingPageAndStrip) {
  TestWindow *window = makeWindow(photos(7));
  window->startupOptions()->preloadSizeRatio = 6;
  window->show();
  const QList<SharedVtlImage> images = open(window);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(images.begin(), images.end(),
                           [](const SharedVtlImage &i) { return corrected(i); });
      },
      30000));
  // Previews only: the full-size count has its own limit.
  for (const SharedVtlImage &image : images)
    image->setAvailableImages(image->availableImages() & ~VtlImage::FULLRES_ORIGINAL);
  // The strip's own report of its visible range, due a second after its last change, would replace this one.
  window->ui()->filmStripWidget->findChild<QTimer *>(QStringLiteral("visibleRangeTimer"))->stop();
  window->openFileManager()->setFilmstripVisibleRange(2, 3);
  window->startupOptions()->preloadSizeRatio = 1;
  // The strip's queued preload requests run under the old limit: one of them running under the new limit
  // would spare only the strip's photos and trim the page's preload with the rest.
  QCoreApplication::processEvents();
  // The limit taken down to six previews' bytes only now: set before the loads, the window's own
  // refreshes could trim a photo before all seven were corrected.
  window->startupOptions()->maxPreloadedBytes = 6 * PreloadBudget::previewCost(*images[0]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        window->updatePreloadCache(window->openFileManager()->pageImages(), false);
        return images[3]->platform() == nullptr;
      },
      30000));
  // Seven loaded, trimmed to three, earliest first: the page (0), the photo to preload (1) and the strip's
  // photo (2) stay.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(images.begin() + 3, images.end(),
                           [](const SharedVtlImage &i) { return !i->platform(); });
      },
      30000));
  for (int kept : {0, 1, 2})
    EXPECT_NE(images[kept]->platform(), nullptr) << kept;
}

TEST_F(PagesTest, ArrowKeysMoveBetweenPhotosAndAStrengthMoveIsOneUndoStep) {
  TestWindow *window = showWindow(photos(2));
  const QList<SharedVtlImage> images = open(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[0]); }, 30000));
  window->ui()->pageGridView->setFocus();
  QTest::keyClick(window->ui()->pageGridView, Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[1]); }, 30000));
  QTest::keyClick(window->ui()->pageGridView, Qt::Key_Left);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[0]); }, 30000));

  QUndoStack *stack = images[0]->undoStack();
  const int before = stack->count();
  StrengthWidget *strength = window->ui()->strengthWidget;
  emit strength->valueChanged(120, true);
  emit strength->valueChanged(140, true);
  emit strength->valueChanged(150, true);
  EXPECT_EQ(stack->count(), before + 1);
  EXPECT_EQ(images[0]->uberParams()->uberStrength, 150);
  stack->undo();
  EXPECT_EQ(images[0]->uberParams()->uberStrength, 100);
  EXPECT_EQ(strength->value(), 100);
}

TEST_F(PagesTest, StrengthIsClampedOnTheWayInAndOnTheControls) {
  TestWindow *window = showWindow(photos(1));
  const SharedVtlImage image = open(window).first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, image); }, 30000));
  StrengthWidget *strength = window->ui()->strengthWidget;
  emit strength->valueChanged(250, false);
  EXPECT_EQ(image->uberParams()->uberStrength, 200);
  EXPECT_EQ(strength->value(), 200);
  emit strength->valueChanged(-5, false);
  EXPECT_EQ(image->uberParams()->uberStrength, 0);
  EXPECT_EQ(strength->value(), 0);
}

TEST_F(PagesTest, PasteIsDisabledUntilCopyAndGivesTheOtherPhotoTheParameters) {
  TestWindow *window = showWindow(photos(2));
  const QList<SharedVtlImage> images = open(window);
  EXPECT_FALSE(window->ui()->actionPasteSettings->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[0]); }, 30000));
  emit window->ui()->strengthWidget->valueChanged(170, false);
  window->ui()->actionCopySettings->trigger();
  EXPECT_TRUE(window->ui()->actionPasteSettings->isEnabled());
  window->openFileManager()->selectNextFile();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[1]); }, 30000));
  EXPECT_FALSE(*images[1]->preset()->params() == *images[0]->preset()->params());
  window->ui()->actionPasteSettings->trigger();
  EXPECT_TRUE(*images[1]->preset()->params() == *images[0]->preset()->params());
}

TEST_F(PagesTest, CropModeForcesSingleViewAndLocksTheViewControlsUntilItEnds) {
  TestWindow *window = showWindow(photos(1));
  window->ui()->doubleViewButton->click();
  EXPECT_EQ(QSettings().value(QStringLiteral("ViewMode")).toInt(), 1);
  emit window->ui()->cropWidget->requestCropModeChange(true, true);
  EXPECT_TRUE(window->ui()->singleViewButton->isChecked());
  EXPECT_EQ(QSettings().value(QStringLiteral("ViewMode")).toInt(), 0);
  EXPECT_EQ(QSettings().value(QStringLiteral("LastViewModeBeforeCropping")).toInt(), 1);
  for (QWidget *control : {static_cast<QWidget *>(window->ui()->zoomSlider),
                           static_cast<QWidget *>(window->ui()->doubleViewButton),
                           static_cast<QWidget *>(window->ui()->zoomInButton)})
    EXPECT_FALSE(control->isEnabled());
  EXPECT_FALSE(window->ui()->actionDualView->isEnabled());
  emit window->ui()->cropWidget->requestCropModeChange(false, true);
  EXPECT_TRUE(window->ui()->singleViewButton->isChecked());
  EXPECT_TRUE(window->ui()->zoomSlider->isEnabled());
  EXPECT_TRUE(window->ui()->actionDualView->isEnabled());
}

} // namespace

namespace {

TEST_F(PagesTest, AnOpenedPhotoFillsItsPageCorrected) {
  const QString path = photo(QStringLiteral("wide.jpg"));
  // A 320 x 200 photo, dark on the left and light on the right, so that the view's placement shows.
  QImage wide(320, 200, QImage::Format_RGB32);
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 200; ++y)
      wide.setPixel(x, y, qRgb(40 + x / 2, 90, 200 - x / 2));
  ASSERT_TRUE(wide.save(path));
  TestWindow *window = showWindow({path});
  const SharedVtlImage image = window->openFileManager()->currentImage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, image); }, 30000));
  QTest::qWait(100);
  QDir().mkpath(VTL_GRAB_DIR);
  const QImage grab = window->grab().toImage();
  EXPECT_TRUE(grab.save(QStringLiteral(VTL_GRAB_DIR "/mainwindow-photo.png")));
  // The photo fills the page view's width: dark blue at its left, red at its right, where the view's own
  // background would show if the photo were drawn off its place.
  QWidget *page = window->ui()->pageGridView;
  const auto at = [&](double fx) {
    const QPoint point = page->mapTo(window, QPoint(int(page->width() * fx), page->height() / 2));
    return grab.pixelColor(point * grab.devicePixelRatio());
  };
  EXPECT_GT(at(0.1).blue(), at(0.1).red() + 60) << at(0.1).name().toStdString();
  EXPECT_GT(at(0.9).red(), at(0.9).blue() + 60) << at(0.9).name().toStdString();
}

} // namespace
