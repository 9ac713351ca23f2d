/*
 * Checks how a single view picks and limits its zoom: the fit on show, the steps, the wheel, and
 * the point where full resolution is asked for. The view's zoom counts view pixels per photo pixel
 * while the steps count device pixels, so expected values are divided by the screen's pixel ratio.
 * The set-up reads that ratio from the view, which lets the same tests run on screens of different
 * density.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QApplication>
#include <QWheelEvent>

#include "document/imagemodel.h"
#include "tests/views/viewfixture.h"
#include "views/imageitem.h"
#include "views/singleimagearea.h"

#ifndef VTL_EXPECTED_RATIO
// A build for another pixel ratio defines its own value; the first test fails when the run does
// not have the ratio it was built for.
#define VTL_EXPECTED_RATIO 1
#endif

namespace {

// A single view with a viewport of 1200 x 900 showing a 4000 x 3000 photo with a 1200 x 900 preview.
class ZoomTest : public ::testing::Test {
protected:
  void SetUp() override {
    view = std::make_unique<SingleImageArea>();
    view->resize(1200, 900);
    view->show();
    QApplication::processEvents();
    // The photo comes after the window is shown and laid out, so the fit is computed for the final
    // viewport.
    image = makeViewImage();
    view->setVtlImage(image);
    ratio = static_cast<float>(view->devicePixelRatioF());
  }

  // A delta of 120 is one notch of an ordinary wheel. The pixel delta stays empty, so only the
  // angle counts.
  void wheel(const QPoint &at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
  }

  std::unique_ptr<SingleImageArea> view;
  SharedVtlImage image;
  float ratio = 1.0f;
};

// The height decides the fit, with 5 of the 900 pixels left free: 895 / 3000 is 0.2983, while the
// width with the same margin would allow 1195 / 4000 = 0.2988.
constexpr float kFit = 895.0f / 3000.0f;

} // namespace

TEST_F(ZoomTest, RunsOnTheExpectedPixelRatio) {
  EXPECT_FLOAT_EQ(ratio, VTL_EXPECTED_RATIO);
  EXPECT_EQ(view->viewport()->size(), QSize(1200, 900));
}

TEST_F(ZoomTest, FitsOnShow) {
  EXPECT_EQ(view->zoomMode(), AbstractImageArea::ZOOM_FIT);
  EXPECT_NEAR(view->zoom(), kFit, 1e-5);
  EXPECT_NEAR(view->fitZoom(), kFit, 1e-5);
  EXPECT_EQ(view->shownRegion(), QRectF(0, 0, 4000, 3000));
}

TEST_F(ZoomTest, StepsCountDevicePixels) {
  // Start and expected zooms in device pixels; the view never goes below the fit zoom.
  const struct {
    const char *name;
    float startDevice;
    bool in;
    float expectedDevice;
  } cases[] = {
      {"in from 1.0", 1.0f, true, 1.25f},  {"out from 1.0", 1.0f, false, 0.9f},
      {"in from 2.5", 2.5f, true, 3.0f},   {"in at 3.0", 3.0f, true, 3.0f},
      {"out from 0.6", 0.6f, false, 0.5f}, {"in from 1.1", 1.1f, true, 1.25f},
      {"out from 1.1", 1.1f, false, 1.0f},
  };
  for (const auto &c : cases) {
    view->setZoom(c.startDevice / ratio);
    if (c.in)
      view->zoomIn();
    else
      view->zoomOut();
    // On a ratio of 2, "out from 0.6" starts at 0.3 and would go to 0.25, which is below the fit,
    // so 0.2983 is expected.
    const float expected = std::max(c.expectedDevice / ratio, kFit);
    EXPECT_NEAR(view->zoom(), expected, 1e-5) << c.name;
    EXPECT_EQ(view->zoomMode(), AbstractImageArea::ZOOM_MANUAL) << c.name;
  }
}

TEST_F(ZoomTest, ZoomingOutStopsAtTheFitZoom) {
  view->setZoom(3.0f / ratio);
  for (int i = 0; i < 20; ++i)
    view->zoomOut();
  EXPECT_NEAR(view->zoom(), kFit, 1e-5);
  // Reaching the fit value by steps does not switch the mode back to fit.
  EXPECT_EQ(view->zoomMode(), AbstractImageArea::ZOOM_MANUAL);
}

TEST_F(ZoomTest, SetZoomIsLimited) {
  view->setZoom(10.0f);
  // This cap is 3.0 in view pixels whatever the ratio, whereas the steps above end at 3.0 device
  // pixels.
  EXPECT_FLOAT_EQ(view->zoom(), 3.0f);
  view->setZoom(0.01f);
  EXPECT_NEAR(view->zoom(), kFit, 1e-5);
}

TEST_F(ZoomTest, FitAboveTheLargestZoomIsKeptButSetZoomCaps) {
  ViewImageSpec small;
  small.fullSize = QSize(100, 80);
  small.previewSize = QSize(100, 80);
  small.fullBufferSize = QSize(100, 80);
  SharedVtlImage tiny = makeViewImage(small);
  view->setVtlImage(tiny);
  // The fit is about 11.19 here, far above the cap, and is kept. Afterwards setZoom goes down to
  // 3.0, so the cap wins even though it lies below the fit.
  EXPECT_NEAR(view->zoom(), 895.0f / 80.0f, 1e-4);
  view->setZoom(5.0f);
  EXPECT_FLOAT_EQ(view->zoom(), 3.0f);
}

TEST_F(ZoomTest, WheelKeepsThePointUnderThePointer) {
  // Zoomed in far enough that the view can scroll to hold the point.
  view->setZoom(1.0f / ratio);
  const float start = view->zoom();
  const QPoint pointer(300, 200);
  // The scene point under the pointer is the reference. Its drift times the zoom is a distance in
  // view pixels.
  const QPointF before = view->mapToScene(pointer);
  wheel(pointer, 120);
  EXPECT_GT(view->zoom(), start);
  const QPointF after = view->mapToScene(pointer);
  // Within a view pixel: scroll positions are whole pixels.
  EXPECT_LT(std::hypot(after.x() - before.x(), after.y() - before.y()) * view->zoom(), 1.5);

  wheel(pointer, 120);
  wheel(pointer, 120);
  // Compared with the very first point again, so that small errors adding up over the steps would
  // show.
  const QPointF deeper = view->mapToScene(pointer);
  EXPECT_LT(std::hypot(deeper.x() - before.x(), deeper.y() - before.y()) * view->zoom(), 1.5);
}

TEST_F(ZoomTest, HighResolutionWheelDeltasAddUpToOneStep) {
  const float start = view->zoom();
  // Three quarters of a notch, 90 of 120, must leave the zoom alone; the fourth event completes
  // the step.
  for (int i = 0; i < 3; ++i)
    wheel(QPoint(600, 450), 30);
  EXPECT_FLOAT_EQ(view->zoom(), start);
  wheel(QPoint(600, 450), 30);
  float next = 0.0f;
  // Takes the first step above the current zoom in device pixels, which relies on the steps
  // rising; 0 stands for none found yet.
  for (float step : SingleImageArea::zoomSteps())
    if (next == 0.0f && step > start * ratio)
      next = step;
  EXPECT_NEAR(view->zoom(), next / ratio, 1e-5);
}

TEST_F(ZoomTest, RegionLimitedToMaxZoomGrowsSmallRegions) {
  const QRect grown = view->regionLimitedToMaxZoom(QRect(2000, 1500, 10, 10));
  // At 3 device pixels per photo pixel the 900 view pixels of the height cover 900 * ratio / 3
  // photo pixels: 300 on a ratio of 1, 600 on a ratio of 2.
  const int side = static_cast<int>(300 * ratio);
  EXPECT_NEAR(grown.width(), side, 1);
  EXPECT_NEAR(grown.height(), side, 1);
  // The region grows around its centre: 2000 to 2009 has the whole-number centre 2004.
  EXPECT_NEAR(grown.center().x(), 2004, 2);
  EXPECT_NEAR(grown.center().y(), 1504, 2);

  const QRect large(1000, 1000, 1600, 1200);
  const QRect kept = view->regionLimitedToMaxZoom(large);
  EXPECT_NEAR(kept.width(), large.width(), 1);
  EXPECT_NEAR(kept.height(), large.height(), 1);
}

TEST_F(ZoomTest, ZoomingPastThePreviewAsksForFullResolutionAndShowsIt) {
  // 4000 / 1200 x fit zoom is just under one pixel: a ratio-1 screen needs no full resolution at fit.
  EXPECT_EQ(image->shouldComputeFullRes(), ratio > 1.0f);
  // Half zoom stretches a preview pixel over 0.5 * 4000 / 1200 = 1.67 view pixels, so the preview
  // no longer suffices.
  view->setZoom(0.5f);
  EXPECT_TRUE(image->shouldComputeFullRes());
  image->setImages(VtlImage::FULLRES_ORIGINAL | VtlImage::FULLRES_CORRECTED);
  // The full buffers measure 400 x 300 and the previews 1200 x 900, so the size tells which one is
  // shown.
  EXPECT_EQ(view->originalItem()->image().size(), QSize(400, 300));
  EXPECT_EQ(view->correctedItem()->image().size(), QSize(400, 300));
  // On denser screens even the fit needs full resolution, so the way back to the preview exists
  // only here.
  if (ratio == 1.0f) {
    view->setZoomMode(AbstractImageArea::ZOOM_FIT);
    EXPECT_FALSE(image->shouldComputeFullRes());
    EXPECT_EQ(view->originalItem()->image().size(), QSize(1200, 900));
    EXPECT_EQ(view->correctedItem()->image().size(), QSize(1200, 900));
  }
}
