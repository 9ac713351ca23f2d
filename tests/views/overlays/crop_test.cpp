/*
 * Tests CropOverlay from its geometry up to its painted pixels. Most tests use CropTest, which
 * lays the overlay over a grey parent, gives it a photo size and then sends mouse and wheel events
 * straight to it. Results are read back in two forms: cropRect holds fractions of the photo from 0
 * to 1, cropRectInPixels the same area in widget pixels within imageRect. The drawing tests grab
 * the parent and look for dark and light pixels close to where a line is expected, since exact
 * pixels depend on rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QApplication>
#include <QPalette>
#include <QWheelEvent>

#include "tests/views/viewevents.h"
#include "views/overlays/cropoverlay.h"

namespace {

// Pixel positions come from multiplying fractions by the photo's size on screen, so comparisons
// leave room for rounding in the last digits.
constexpr double kEpsilon = 1e-6;

// QRectF::contains has no tolerance, so a crop that touches the photo's edge could fail by a
// rounding error; this lets each side overshoot by kEpsilon.
bool inside(const QRectF &outer, const QRectF &inner) {
  return inner.left() >= outer.left() - kEpsilon && inner.top() >= outer.top() - kEpsilon &&
         inner.right() <= outer.right() + kEpsilon && inner.bottom() <= outer.bottom() + kEpsilon;
}

void expectRectNear(const QRectF &actual, const QRectF &expected, double tolerance) {
  EXPECT_NEAR(actual.left(), expected.left(), tolerance);
  EXPECT_NEAR(actual.top(), expected.top(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// A crop overlay over an 805 x 605 grey widget showing a 3:2 photo.
class CropTest : public ::testing::Test {
protected:
  void SetUp() override {
    parent = std::make_unique<QWidget>();
    parent->resize(805, 605);
    QPalette palette = parent->palette();
    // A known mid grey of 128 makes the effect of the shading measurable: half of it is 64.
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    parent->setPalette(palette);
    parent->setAutoFillBackground(true);
    // The parent widget owns the overlay and deletes it, so the fixture keeps a plain pointer.
    overlay = new CropOverlay(parent.get());
    parent->show();
    QApplication::processEvents();
    // Set after the parent is shown, so the overlay has its final size when the photo is laid out.
    overlay->setMaxCropSize(QSizeF(3000, 2000));
  }

  QRectF crop() const { return overlay->cropRectInPixels(); }
  // Mouse events carry whole pixels, so a position taken from the crop can shift by up to half a
  // pixel in each direction.
  QPoint point(const QPointF &at) const { return at.toPoint(); }
  void drag(const QPointF &from, const QPointF &to) {
    pressAt(overlay, point(from));
    // The stop halfway gives the overlay a real sequence of moves instead of one jump from press
    // to release.
    moveTo(overlay, point((from + to) / 2.0));
    moveTo(overlay, point(to));
    releaseAt(overlay, point(to));
  }
  void wheel(const QPointF &at, int delta) {
    // The delta goes into the angle delta and the pixel delta stays empty, as with an ordinary
    // mouse wheel, where 120 is one notch.
    QWheelEvent event(at, QPointF(overlay->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay, &event);
  }
  // Grabs the parent and not the overlay, so that the grey background shows through the overlay's
  // shading.
  QImage shot() const { return parent->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::unique_ptr<QWidget> parent;
  CropOverlay *overlay = nullptr;
};

TEST(CropLayoutTest, ShownBeforeAnySizeTheCropIsTheLargestSquare) {
  QWidget parent;
  parent.resize(805, 605);
  auto *overlay = new CropOverlay(&parent);
  parent.show();
  QApplication::processEvents();
  EXPECT_EQ(overlay->size(), QSize(805, 605));
  // Five pixels off each dimension leave 800 x 600; the largest square there is 600 wide, with its
  // left edge at (805 - 600) / 2 = 102.5 and its top at 2.5.
  expectRectNear(overlay->imageRect(), QRectF(102.5, 2.5, 600, 600), kEpsilon);
  expectRectNear(overlay->cropRectInPixels(), overlay->imageRect(), kEpsilon);
}

TEST_F(CropTest, LaysTheMoreOutCentredWithFivePixelsOfRoom) {
  // A 3:2 photo in 800 x 600 is limited by its width: 800 wide, 533.33 high, and so 35.83 from the
  // top.
  expectRectNear(overlay->imageRect(), QRectF(2.5, (605 - 800 / 1.5) / 2, 800, 800 / 1.5), kEpsilon);
  expectRectNear(overlay->cropRect(), QRectF(0, 0, 1, 1), kEpsilon);
}

TEST_F(CropTest, TheCropFollowsThePhotoWhenTheParentResizes) {
  overlay->setCropRect(QRectF(0.1, 0.2, 0.5, 0.4));
  parent->resize(1205, 705);
  QApplication::processEvents();
  EXPECT_EQ(overlay->size(), QSize(1205, 705));
  // In 1200 x 700 the height is now the limit, as 700 * 1.5 = 1050 still fits the width. The
  // stored fractions must not change with it.
  EXPECT_NEAR(overlay->imageRect().height(), 700, kEpsilon);
  expectRectNear(overlay->cropRect(), QRectF(0.1, 0.2, 0.5, 0.4), kEpsilon);
}

TEST_F(CropTest, AnotherPhotoShapeRefitsTheCrop) {
  overlay->setCropRect(QRectF(0.1, 0.2, 0.5, 0.4));
  // 6000 x 4000 is again 3:2, so the crop is kept; the next size is 2:3 and resets it to the whole
  // photo.
  overlay->setMaxCropSize(QSizeF(6000, 4000));
  expectRectNear(overlay->cropRect(), QRectF(0.1, 0.2, 0.5, 0.4), kEpsilon);
  overlay->setMaxCropSize(QSizeF(2000, 3000));
  EXPECT_NEAR(overlay->imageRect().height(), 600, kEpsilon);
  expectRectNear(overlay->cropRect(), QRectF(0, 0, 1, 1), kEpsilon);
  overlay->setAspectRatio(1.0);
  overlay->setMaxCropSize(QSizeF(3000, 2000));
  // The fixed ratio outlives the change of photo: the refitted crop is the largest square, as high
  // as the landscape photo.
  EXPECT_NEAR(crop().width(), crop().height(), kEpsilon);
  EXPECT_NEAR(crop().height(), overlay->imageRect().height(), kEpsilon);
}

TEST_F(CropTest, AFixedCornerDragPastThePhotoKeepsTheRatioInside) {
  overlay->setAspectRatio(1.0);
  // In pixels this is square: 0.2 * 800 and 0.3 * 533.33 both give 160.
  overlay->setCropRect(QRectF(0.3, 0.3, 0.2, 0.3));
  ASSERT_NEAR(crop().width(), crop().height(), 1e-3);
  const QRectF image = overlay->imageRect();
  const QPointF topLeft = crop().topLeft();
  pressAt(overlay, point(crop().bottomRight()));
  // The targets go from inside the photo to far outside the widget, and the rules must hold after
  // every move, not just at the release.
  for (const QPointF &to : {QPointF(700, 500), QPointF(900, 800), QPointF(2000, 1400)}) {
    moveTo(overlay, point(to));
    EXPECT_TRUE(inside(image, crop()));
    EXPECT_NEAR(crop().width(), crop().height(), 1e-6);
  }
  releaseAt(overlay, QPoint(2000, 1400));
  EXPECT_TRUE(inside(image, crop()));
  EXPECT_NEAR(crop().width() / crop().height(), 1.0, 1e-9);
  // The opposite corner is the anchor; one pixel of tolerance covers the rounding of mouse
  // positions.
  EXPECT_NEAR(crop().left(), std::round(topLeft.x()), 1.0);
  // From the anchor there are 560 pixels to the right but 373.33 below, so the bottom edge stops
  // the square first.
  EXPECT_NEAR(crop().bottom(), image.bottom(), 1e-6);
}

TEST_F(CropTest, AFixedEdgeDragFromTheLeftStaysCentredOnTheRightEdge) {
  overlay->setAspectRatio(1.0);
  overlay->setCropRect(QRectF(0.5, 0.35, 0.2, 0.3));
  // An edge drag holds the middle of the opposite edge; with a fixed ratio the height grows evenly
  // above and below that point.
  const QPointF anchor(crop().right(), crop().center().y());
  pressAt(overlay, point(QPointF(crop().left(), crop().center().y())));
  for (const QPointF &to : {QPointF(300, 300), QPointF(-400, -300), QPointF(-400, 900)}) {
    moveTo(overlay, point(to));
    EXPECT_TRUE(inside(overlay->imageRect(), crop()));
    EXPECT_NEAR(crop().right(), anchor.x(), 1e-6);
    EXPECT_NEAR(crop().center().y(), anchor.y(), 1e-6);
    EXPECT_NEAR(crop().width(), crop().height(), 1e-6);
  }
  releaseAt(overlay, QPoint(-400, 900));
  // As tall as the room above and below the anchor allows.
  EXPECT_NEAR(
      crop().height(),
      2 * std::min(anchor.y() - overlay->imageRect().top(), overlay->imageRect().bottom() - anchor.y()),
      1e-6);
}

TEST_F(CropTest, AFreeDragUpAndLeftFromOutsideFlips) {
  overlay->setCropRect(QRectF(0.1, 0.1, 0.2, 0.2));
  // The press lies outside the crop and so starts a new one. Dragging up and left makes the press
  // point the bottom-right corner, and the result must still have positive width and height.
  drag(QPointF(700, 500), QPointF(600, 400));
  expectRectNear(crop(), QRectF(600, 400, 100, 100), kEpsilon);
}

TEST_F(CropTest, AClickThatWouldLeaveAnEmptyCropKeepsThePreviousOne) {
  overlay->setCropRect(QRectF(0.1, 0.1, 0.2, 0.2));
  const QRectF before = overlay->cropRect();
  // A press outside the crop starts a new rectangle of no size; without a move there is nothing to
  // keep, so the old crop has to come back.
  pressAt(overlay, QPoint(700, 500));
  EXPECT_FALSE(overlay->cropRect().isEmpty());
  releaseAt(overlay, QPoint(700, 500));
  expectRectNear(overlay->cropRect(), before, kEpsilon);
  // The same with a fixed ratio, and for a stored crop without area.
  overlay->setAspectRatio(1.0);
  const QRectF square = overlay->cropRect();
  pressAt(overlay, QPoint(750, 520));
  releaseAt(overlay, QPoint(750, 520));
  EXPECT_FALSE(overlay->cropRect().isEmpty());
  overlay->setCropRect(QRectF(0.5, 0.5, 0, 0));
  EXPECT_FALSE(overlay->cropRect().isEmpty());
  Q_UNUSED(square)
}

TEST_F(CropTest, AMoveKeepsTheSizeInsideThePhoto) {
  overlay->setCropRect(QRectF(0.25, 0.25, 0.5, 0.5));
  const QSizeF size = crop().size();
  // The move asks for 900 pixels to the left where only 200 are free, so the crop must stop at the
  // edge and not shrink.
  drag(crop().center(), crop().center() + QPointF(-900, 40));
  EXPECT_NEAR(crop().left(), overlay->imageRect().left(), kEpsilon);
  EXPECT_EQ(crop().size(), size);
}

TEST_F(CropTest, TheWheelScalesAboutThePointerOnlyWithinThePhoto) {
  const QRectF whole = crop();
  wheel(whole.center(), 120);
  // A crop that already fills the photo has no room to grow, so it must stay exactly the same.
  EXPECT_EQ(crop(), whole);
  overlay->setCropRect(QRectF(0.4, 0.4, 0.1, 0.1));
  const QRectF small = crop();
  // Over the darkened surround nothing happens.
  wheel(QPointF(50, 300), -120);
  EXPECT_EQ(crop(), small);
  wheel(small.center(), 120);
  // One notch scales by 1 + 120 / 1553.28, about 1.077, which takes the 80 pixel width to about
  // 86.2.
  EXPECT_NEAR(crop().width(), small.width() * (1 + 120 / 1553.28), 1e-6);
  EXPECT_NEAR(crop().center().x(), small.center().x(), 1e-6);
  // Huge steps neither flip nor collapse the rectangle.
  const QRectF grown = crop();
  wheel(grown.center(), -100000);
  // The same formula would give a factor of about -63 and turn the rectangle inside out, so one
  // step is held to a half at the least.
  EXPECT_NEAR(crop().width(), grown.width() * 0.5, 1e-6);
  EXPECT_GT(crop().height(), 0.0);
  const QRectF shrunk = crop();
  wheel(shrunk.center(), 100000);
  // In the other direction one step at most doubles the size, where the formula would give about
  // 65.
  EXPECT_NEAR(crop().width(), shrunk.width() * 2.0, 1e-6);
}

// Looks two pixels to either side of the expected line and wants both a near-black and a
// near-white pixel, so neither the flat grey background nor a line in a single tone passes. With
// vertical set it samples along x, across an upright line.
bool darkNear(const QImage &image, int x, int y, bool vertical) {
  bool dark = false;
  bool light = false;
  for (int d = -2; d <= 2; ++d) {
    const QRgb pixel = vertical ? image.pixel(x + d, y) : image.pixel(x, y + d);
    dark = dark || qGray(pixel) < 40;
    light = light || qGray(pixel) > 215;
  }
  return dark && light;
}

TEST_F(CropTest, EachGuideStyleIsDrawnOnItsLines) {
  overlay->setCropRect(QRectF(0.1, 0.1, 0.8, 0.8));
  const QRectF c = crop();
  // Seven pixels below the middle, so that a horizontal line through the middle does not cover the
  // sampled row.
  const int midY = static_cast<int>(c.top() + c.height() * 0.5) + 7;
  struct Sample {
    int style;
    double fraction;
  };
  // Style 1 has its lines at the thirds, style 2 at the golden section, where 0.381966 + 0.618034
  // = 1.
  for (const Sample &sample :
       {Sample{1, 0.33333}, Sample{1, 0.66667}, Sample{2, 0.381966}, Sample{2, 0.618034}}) {
    overlay->setOverlayStyle(sample.style);
    const QImage image = shot();
    const int x = static_cast<int>(std::lround(c.left() + c.width() * sample.fraction));
    EXPECT_TRUE(darkNear(image, x, midY, true)) << sample.style << " " << sample.fraction;
    const int y = static_cast<int>(std::lround(c.top() + c.height() * sample.fraction));
    EXPECT_TRUE(darkNear(image, static_cast<int>(c.left()) + 30, y, false)) << sample.style;
  }
  overlay->setOverlayStyle(0);
  const int step = overlay->gridStep();
  ASSERT_GE(step, 1);
  // The lines one step from the centre have to fall inside the crop for the samples below to mean
  // anything.
  ASSERT_LT(step, c.width() / 2);
  const QImage grid = shot();
  EXPECT_TRUE(darkNear(grid, static_cast<int>(std::lround(c.center().x() + step)), midY, true));
  EXPECT_TRUE(darkNear(grid, static_cast<int>(std::lround(c.center().x() - step)), midY, true));
  // The spiral's first quarter circle, about the top-right corner of its first square, passes 45 degrees
  // from it; its lines are smoothed, so a dark and a light pixel are looked for close by.
  overlay->setOverlayStyle(3);
  const QImage spiral = shot();
  // The point is 1 - 1 / sqrt(2), about 0.293, of the square's side away from its left and top
  // edges. Horizontally the side is 1000 / 1618.034 of the crop's width, so x lies at about 0.181
  // of the width and y at 0.293 of the height.
  const int x = static_cast<int>(c.left() + c.width() * (1000.0 - 1000.0 / std::sqrt(2.0)) / 1618.034);
  const int y = static_cast<int>(c.top() + c.height() * (1.0 - 1.0 / std::sqrt(2.0)));
  int darkest = 255;
  int lightest = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      darkest = std::min(darkest, qGray(spiral.pixel(x + dx, y + dy)));
      lightest = std::max(lightest, qGray(spiral.pixel(x + dx, y + dy)));
    }
  EXPECT_LT(darkest, 90);
  EXPECT_GT(lightest, 170);
  // No guides: nothing there.
  overlay->setOverlayStyle(7);
  const QImage none = shot();
  // One third of the width is where style 1 had a line, so a guide left over from that style would
  // show up here.
  EXPECT_FALSE(darkNear(none, static_cast<int>(std::lround(c.left() + c.width() / 3)), midY, true));
}

TEST_F(CropTest, TheSurroundIsDarkenedAndTheFrameDrawn) {
  overlay->setCropRect(QRectF(0.25, 0.25, 0.5, 0.5));
  overlay->setOverlayStyle(7);
  const QImage image = shot();
  const QRectF c = crop();
  // The photo starts 2.5 pixels in from the left, so pixel (1, 1) lies outside it and must keep
  // the plain background, while the sample after it lies in the photo but outside the crop.
  const QRgb outside = image.pixel(1, 1);
  const QRgb shaded = image.pixel(static_cast<int>(overlay->imageRect().left()) + 10, 300);
  const QRgb inCrop = image.pixel(static_cast<int>(c.center().x()), static_cast<int>(c.center().y()));
  EXPECT_EQ(qGray(outside), 128);
  EXPECT_EQ(qGray(inCrop), 128);
  // Shading halves the grey, from 128 to 64.
  EXPECT_NEAR(qGray(shaded), 64, 2);
  EXPECT_TRUE(darkNear(image, static_cast<int>(c.left()), static_cast<int>(c.center().y()) + 40, true));
}

TEST_F(CropTest, ResetFixesThePhotosRatioUntilFreeIsChosen) {
  overlay->setCropRect(QRectF(0.1, 0.1, 0.2, 0.2));
  overlay->resetCrop();
  EXPECT_TRUE(overlay->isFixedAspectRatio());
  // The ratio comes from the photo, 3000 / 2000 = 1.5, and replaces the free choice.
  EXPECT_NEAR(overlay->aspectRatio(), 1.5, kEpsilon);
  expectRectNear(overlay->cropRect(), QRectF(0, 0, 1, 1), kEpsilon);
  overlay->setFreeAspectRatio();
  EXPECT_FALSE(overlay->isFixedAspectRatio());
  expectRectNear(overlay->cropRect(), QRectF(0, 0, 1, 1), kEpsilon);
}

TEST(CropEmptyTest, AnOverlayWithoutRoomForThePhotoHasANullCrop) {
  QWidget parent;
  parent.resize(400, 300);
  auto *overlay = new CropOverlay(&parent);
  // A photo without size leaves nothing to lay out; the crop must then be null and not the result
  // of a division by zero.
  overlay->setMaxCropSize(QSizeF(0, 0));
  EXPECT_TRUE(overlay->cropRect().isNull());
}

} // namespace
