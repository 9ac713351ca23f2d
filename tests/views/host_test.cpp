/*
 * Checks the widgets that show a photo: a single view, a side-by-side pair, and the host that
 * swaps one for the other. A photo enters through setVtlImage; from then on its load status drives
 * the host's spinner and enabled state. Zoom, centre and clipping must agree between the two sides
 * of the pair and survive a swap of the hosted view. Several tests run the event loop after
 * showing a widget or switching views, so that pending layout and queued work is done before they
 * measure.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QSignalSpy>

#include "tests/views/viewfixture.h"
#include "views/doubleimagearea.h"
#include "views/imagearea.h"
#include "views/imageitem.h"
#include "views/singleimagearea.h"
#include "views/waitingspinnerwidget.h"

TEST(ImageAreaInterface, TheClassNameCastFindsTheInterface) {
  SingleImageArea single;
  DoubleImageArea pair;
  ImageArea host;
  QWidget plain;
  // The interface base may sit at another address than the widget itself, so the expected pointer
  // comes from a static_cast, which applies any offset.
  EXPECT_EQ(imageAreaInterface(&single), static_cast<AbstractImageArea *>(&single));
  EXPECT_EQ(imageAreaInterface(&pair), static_cast<AbstractImageArea *>(&pair));
  EXPECT_EQ(imageAreaInterface(&host), static_cast<AbstractImageArea *>(&host));
  EXPECT_EQ(qobject_cast<AbstractImageArea *>(&host), static_cast<AbstractImageArea *>(&host));
  EXPECT_EQ(imageAreaInterface(&plain), nullptr);
  EXPECT_EQ(imageAreaInterface(nullptr), nullptr);
}

TEST(DoubleImageArea, HasNoSplit) {
  DoubleImageArea pair;
  pair.setSliderPosition(100.0);
  pair.setDisplayMode(AbstractImageArea::DISPLAY_ORIGINAL);
  // The pair accepts both setters but keeps its own answers: -1 stands for no splitter, and each
  // side stays fixed to its own picture.
  EXPECT_EQ(pair.sliderPosition(), -1.0);
  EXPECT_EQ(pair.displayMode(), AbstractImageArea::DISPLAY_SPLIT);
  EXPECT_EQ(pair.leftView()->displayMode(), AbstractImageArea::DISPLAY_ORIGINAL);
  EXPECT_EQ(pair.rightView()->displayMode(), AbstractImageArea::DISPLAY_CORRECTED);
}

class SideBySideTest : public ::testing::Test {
protected:
  void SetUp() override {
    pair.resize(1200, 500);
    pair.show();
    // The pair gets its size on screen before the photo arrives, so zoom and centre are worked out
    // against real view sizes.
    QApplication::processEvents();
    image = makeViewImage();
    pair.setVtlImage(image);
    QApplication::processEvents();
  }

  DoubleImageArea pair;
  SharedVtlImage image;
};

TEST_F(SideBySideTest, ZoomingOrPanningEitherSideMovesTheOther) {
  QSignalSpy regions(&pair, &DoubleImageArea::shownRegionChanged);
  pair.rightView()->setZoom(0.5f);
  EXPECT_FLOAT_EQ(pair.leftView()->zoom(), 0.5f);
  EXPECT_EQ(pair.zoom(), 0.5f);
  EXPECT_GT(regions.count(), 0);
  pair.rightView()->centerOn(QPointF(1000, 800));
  const QRectF right = pair.rightView()->shownRegion();
  const QRectF left = pair.leftView()->shownRegion();
  // At zoom 0.5 one view pixel spans two image pixels, so the tolerance of 4 allows about two view
  // pixels of rounding.
  EXPECT_NEAR(left.center().x(), right.center().x(), 4.0);
  EXPECT_NEAR(left.center().y(), right.center().y(), 4.0);
  EXPECT_NEAR(left.width(), right.width(), 4.0);

  // The link must also work from left to right.
  pair.leftView()->zoomIn();
  EXPECT_FLOAT_EQ(pair.rightView()->zoom(), pair.leftView()->zoom());
  EXPECT_NEAR(pair.rightView()->shownRegion().center().x(), pair.leftView()->shownRegion().center().x(), 4.0);
}

TEST_F(SideBySideTest, ClippingIsShownOnTheCorrectedSideOnly) {
  pair.setWhitesBlacksClipping(true, true);
  // The left view shows the original, so neither of its items may get overlays; the right one gets
  // two, for whites and blacks.
  EXPECT_TRUE(pair.leftView()->originalItem()->clippingOverlays().isEmpty());
  EXPECT_TRUE(pair.leftView()->correctedItem()->clippingOverlays().isEmpty());
  EXPECT_EQ(pair.rightView()->correctedItem()->clippingOverlays().size(), 2);
}

TEST(ImageAreaHost, TheSpinnerShowsWhileAPhotoLoads) {
  ImageArea area;
  area.resize(600, 400);
  area.show();
  ViewImageSpec loading;
  loading.status = NOT_LOADED;
  SharedVtlImage first = makeViewImage(loading);
  area.setVtlImage(first);
  EXPECT_TRUE(area.busyIndicator()->isSpinning());
  EXPECT_TRUE(area.busyIndicator()->isVisible());
  EXPECT_EQ(area.busyIndicator()->text(), QStringLiteral("Applying Vantelo"));
  EXPECT_FALSE(area.isEnabled());
  // The photo's own status change ends the spinner, without a second setVtlImage.
  first->setLoadStatus(LOADED);
  EXPECT_FALSE(area.busyIndicator()->isSpinning());
  EXPECT_TRUE(area.isEnabled());
}

TEST(ImageAreaHost, APhotoAlreadyCorrectedEndsTheSpinnerOfThePreviousOne) {
  ImageArea area;
  area.show();
  ViewImageSpec loading;
  loading.status = NOT_LOADED;
  SharedVtlImage first = makeViewImage(loading);
  area.setVtlImage(first);
  ASSERT_FALSE(area.isEnabled());
  SharedVtlImage corrected = makeViewImage();
  area.setVtlImage(corrected);
  EXPECT_FALSE(area.busyIndicator()->isSpinning());
  EXPECT_TRUE(area.isEnabled());
  // The earlier photo no longer drives this area.
  first->setLoadStatus(LOADED);
  // A failed load counts as finished: the spinner must not start for it as it does for NOT_LOADED.
  ViewImageSpec failed;
  failed.status = LOAD_FAILED;
  SharedVtlImage broken = makeViewImage(failed);
  area.setVtlImage(broken);
  EXPECT_FALSE(area.busyIndicator()->isSpinning());
}

TEST(ImageAreaHost, AManualZoomAndItsCentreSurviveAViewModeChange) {
  ImageArea area;
  area.resize(1000, 700);
  area.show();
  QApplication::processEvents();
  SharedVtlImage image = makeViewImage();
  area.setVtlImage(image);
  // Whites alone are switched on, so the single overlay found after the swaps shows that the
  // setting reached the new view.
  area.setWhitesBlacksClipping(true, false);
  // Created after the first view is in place, so it counts just the two mode changes.
  QSignalSpy replaced(&area, &ImageArea::hostedViewChanged);

  area.setViewMode(ImageArea::SIDE_BY_SIDE);
  QApplication::processEvents();
  ASSERT_NE(qobject_cast<DoubleImageArea *>(area.hostedView()), nullptr);
  EXPECT_EQ(area.sliderPosition(), -1.0);
  area.setZoom(2.0f);
  area.centerOn(QPointF(1500, 1200));
  // Reads back the centre really reached, which may differ slightly from the requested point
  // through rounding or scroll limits.
  const QPointF centre = area.shownRegion().center();

  area.setViewMode(ImageArea::SINGLE_VIEW);
  EXPECT_EQ(replaced.count(), 2);
  // Polled, so the test also holds if the new view takes over the zoom in a queued step.
  ASSERT_TRUE(waitUntil([&] { return area.zoom() == 2.0f; }));
  EXPECT_NEAR(area.shownRegion().center().x(), centre.x(), 2.0);
  EXPECT_NEAR(area.shownRegion().center().y(), centre.y(), 2.0);
  auto *single = qobject_cast<SingleImageArea *>(area.hostedView());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->correctedItem()->clippingOverlays().size(), 1);
  EXPECT_EQ(area.displayMode(), AbstractImageArea::DISPLAY_SPLIT);

  // At fit zoom the new view is fitted.
  area.setZoomMode(AbstractImageArea::ZOOM_FIT);
  area.setViewMode(ImageArea::SIDE_BY_SIDE);
  QApplication::processEvents();
  EXPECT_EQ(area.zoomMode(), AbstractImageArea::ZOOM_FIT);
}
