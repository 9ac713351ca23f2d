/*
 * Drives a split view with mouse events and checks both the slider position and the colours that
 * get painted. The fixture shows a photo whose original and corrected versions are each one flat
 * colour, so one sampled pixel tells which of them is drawn there. Sweeps are checked without
 * waiting for them: the animation is paused and its time is set by hand. The last test does
 * without the fixture and compares frames painted step by step with one full repaint.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QGraphicsLineItem>
#include <QPropertyAnimation>
#include <QScreen>

#include "tests/views/viewevents.h"
#include "tests/views/viewfixture.h"
#include "views/imagearea.h"
#include "views/pagegridview.h"
#include "views/pageitemwidget.h"
#include "views/singleimagearea.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"
#include "views/splitviewslider.h"

namespace {

// The same colours as the defaults of ViewImageSpec, so they must change together. They lie 110 +
// 60 + 50 = 220 apart by colourDistance, far beyond the tolerance of 12.
const QRgb kOriginal = qRgb(90, 90, 90);
const QRgb kCorrected = qRgb(200, 150, 40);

// A small window with a one-cell page grid showing the corrected photo with its split.
class SplitTest : public ::testing::Test {
protected:
  void SetUp() override {
    grid = std::make_unique<PageGridView>();
    grid->resize(900, 700);
    image = makeViewImage();
    grid->displayImages({image}, 1, 1);
    grid->setCurrentImage(image);
    grid->show();
    // Lets the show and layout events run, so that positions are computed from the final size.
    QApplication::processEvents();
    // The cast gives null if the cell hosts another kind of view; the assertion then ends the
    // set-up before the pointer is used.
    view = qobject_cast<SingleImageArea *>(grid->currentCell()->imageArea()->hostedView());
    ASSERT_NE(view, nullptr);
    model = view->splitView()->model();
    slider = view->splitView()->slider();
  }

  // A point on the split line, 40 view pixels above the photo's bottom edge. Dividing by the zoom
  // turns view pixels into scene units: at zoom 0.25 that is 160 units. It follows the split, so
  // take it again after each move.
  QPoint handlePoint() const {
    const QRectF rect = model->splitRect();
    return view->mapFromScene(QPointF(model->splitterPos(), rect.bottom() - 40.0 / view->zoom()));
  }

  // Reads a pixel halfway down a new rendering of the view. The fraction must stay below 1.0,
  // which would fall one pixel outside the image.
  QRgb sample(double fraction) const {
    const QImage shot = view->grab().toImage();
    return shot.pixel(static_cast<int>(shot.width() * fraction), shot.height() / 2);
  }

  void click(const QPoint &at) {
    pressAt(view->viewport(), at);
    releaseAt(view->viewport(), at);
  }

  std::unique_ptr<PageGridView> grid;
  SharedVtlImage image;
  SingleImageArea *view = nullptr;
  SplitViewModel *model = nullptr;
  SplitViewSlider *slider = nullptr;
};

} // namespace

TEST_F(SplitTest, StartsFittedWithTheSplitAtTheLeftEdge) {
  EXPECT_EQ(view->zoomMode(), AbstractImageArea::ZOOM_FIT);
  // One unit left of the photo: nothing of the original shows and the line is hidden.
  EXPECT_DOUBLE_EQ(view->sliderPosition(), model->splitRect().left() - 1.0);
  EXPECT_FALSE(slider->line()->isVisible());
  EXPECT_TRUE(slider->isVisible());
  EXPECT_LT(colourDistance(sample(0.1), kCorrected), 12);
  EXPECT_LT(colourDistance(sample(0.9), kCorrected), 12);
}

TEST_F(SplitTest, DraggingTheHandleShowsTheOriginalLeftOfIt) {
  const QPoint start = handlePoint();
  const QPoint middle(view->viewport()->width() / 2, start.y());
  pressAt(view->viewport(), start);
  moveTo(view->viewport(), QPoint(start.x() + 40, start.y()));
  moveTo(view->viewport(), middle);
  releaseAt(view->viewport(), middle);
  // The slider may be off by one view pixel, which is 1 / zoom scene units; the small addend
  // absorbs rounding.
  EXPECT_NEAR(view->sliderPosition(), view->mapToScene(middle).x(), 1.0 / view->zoom() + 1e-6);
  EXPECT_TRUE(slider->line()->isVisible());
  EXPECT_LT(colourDistance(sample(0.25), kOriginal), 12);
  EXPECT_LT(colourDistance(sample(0.75), kCorrected), 12);
}

TEST_F(SplitTest, AClickAtTheLeftEdgeSweepsAcrossInOneSecondAndBack) {
  const QRectF rect = model->splitRect();
  click(handlePoint());
  QPropertyAnimation *sweep = slider->animation();
  ASSERT_EQ(sweep->state(), QAbstractAnimation::Running);
  EXPECT_EQ(sweep->duration(), 1000);
  // Paused first, so that the running clock cannot move the split between setting a time and
  // checking it.
  sweep->pause();
  sweep->setCurrentTime(500);
  // The way goes from left - 1 to right + 1, so its middle is the photo's centre.
  EXPECT_NEAR(view->sliderPosition(), rect.center().x(), 1.0);
  // Setting the full duration ends the animation even from the pause, and the return timer is
  // running afterwards.
  sweep->setCurrentTime(1000);
  EXPECT_DOUBLE_EQ(view->sliderPosition(), rect.right() + 1.0);
  EXPECT_LT(colourDistance(sample(0.5), kOriginal), 12);

  // The return to the corrected photo, without waiting its 2.5 s.
  ASSERT_TRUE(slider->returnTimer()->isActive());
  EXPECT_EQ(slider->returnTimer()->interval(), 2500);
  // With an interval of 0 the timer fires as soon as waitUntil runs the event loop.
  slider->returnTimer()->start(0);
  ASSERT_TRUE(waitUntil([&] { return sweep->state() == QAbstractAnimation::Running; }));
  sweep->pause();
  sweep->setCurrentTime(1000);
  EXPECT_DOUBLE_EQ(view->sliderPosition(), rect.left() - 1.0);
}

TEST_F(SplitTest, AClickInsideSweepsBackToTheLeftEdge) {
  const QRectF rect = model->splitRect();
  view->setSliderPosition(rect.center().x());
  // Taken after the split has moved, so the click meets the handle at the centre.
  click(handlePoint());
  QPropertyAnimation *sweep = slider->animation();
  ASSERT_EQ(sweep->state(), QAbstractAnimation::Running);
  sweep->pause();
  sweep->setCurrentTime(1000);
  EXPECT_DOUBLE_EQ(view->sliderPosition(), rect.left() - 1.0);
  // Only the sweep to the right is followed by a return; this one already ends at the corrected
  // photo.
  EXPECT_FALSE(slider->returnTimer()->isActive());
}

TEST_F(SplitTest, ANewPressCancelsThePendingReturn) {
  click(handlePoint());
  slider->animation()->pause();
  slider->animation()->setCurrentTime(1000);
  ASSERT_TRUE(slider->returnTimer()->isActive());

  // The split now stands at the right end, so the handle must be looked up again.
  const QPoint start = handlePoint();
  const QPoint middle(view->viewport()->width() / 2, start.y());
  pressAt(view->viewport(), start);
  EXPECT_FALSE(slider->returnTimer()->isActive());
  moveTo(view->viewport(), middle);
  releaseAt(view->viewport(), middle);
  const double dragged = view->sliderPosition();
  // Lets pending events run before the position is compared with where the drag left it.
  QApplication::processEvents();
  EXPECT_FALSE(slider->returnTimer()->isActive());
  EXPECT_EQ(slider->animation()->state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(view->sliderPosition(), dragged);
}

TEST_F(SplitTest, PressingOnThePhotoShowsTheWholeOriginalUntilRelease) {
  view->setSliderPosition(model->splitRect().center().x());
  // A quarter across, well away from the split at the centre, so the press meets the photo and not
  // the handle.
  const QPoint onPhoto(view->viewport()->width() / 4, view->viewport()->height() / 3);
  pressAt(view->viewport(), onPhoto);
  EXPECT_FALSE(model->hasSplit());
  EXPECT_LT(colourDistance(sample(0.75), kOriginal), 12);
  releaseAt(view->viewport(), onPhoto);
  EXPECT_TRUE(model->hasSplit());
  EXPECT_LT(colourDistance(sample(0.75), kCorrected), 12);
}

TEST(SplitFrames, AMovingSplitRepaintsWhatItCrosses) {
  // Frames painted by the event loop only redraw the strip the line crossed; what is on the screen
  // must still equal a full fresh paint.
  SingleImageArea view;
  view.resize(640, 480);
  view.show();
  QApplication::processEvents();
  ViewImageSpec spec;
  // Gradients rather than flat colours, so that pixels left over from an earlier position can be
  // told from fresh ones.
  spec.original = [](int x, int y) { return qRgb(x % 256, y % 256, 60); };
  spec.corrected = [](int x, int y) { return qRgb(200, (x + y) % 256, 40); };
  SharedVtlImage image = makeViewImage(spec);
  view.setVtlImage(image);
  QApplication::processEvents();
  QScreen *screen = view.screen();
  const QRectF region = view.shownSceneRegion();
  for (double x = region.left(); x < region.right(); x += region.width() / 37.0) {
    // Each position gets its own pass of the event loop; without it several moves could merge into
    // one repaint.
    view.setSliderPosition(x);
    QApplication::processEvents();
  }
  // A jump back from near the right edge, so that one frame has to redraw a wide strip.
  view.setSliderPosition(region.left() + region.width() * 0.3);
  QApplication::processEvents();
  const QImage onScreen = screen->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage fresh = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(onScreen.size(), fresh.size());
  const QRect inside = fresh.rect();
  // Counted instead of asserted pixel by pixel, so a failure is one message that tells the extent.
  int differing = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (colourDistance(onScreen.pixel(x, y), fresh.pixel(x, y)) > 6)
        ++differing;
  EXPECT_EQ(differing, 0);
}
