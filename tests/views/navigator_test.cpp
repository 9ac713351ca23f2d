/*
 * Checks the navigator, which paints a small picture of the cropped photo, frames the region the
 * active view shows, and turns presses and drags into a new centre for that view. A recording area
 * stands in for the active view: it reports a region set by the test and notes the points it is
 * asked to centre on. Mouse positions can be mapped to the photo only after a first paint, so a
 * test has to grab the navigator before its presses count. Regions and centres are in full-size
 * pixels of the photo before its turn.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "document/imagemodel.h"
#include "tests/views/viewfixture.h"
#include "views/imagearea.h"
#include "views/imagenavigator.h"

namespace {

// An active view that reports a fixed region and records where it was asked to centre.
class RecordingArea : public ImageArea {
public:
  QRectF region;
  QList<QPointF> centred;
  // Not owned: a test that deletes the model must also clear this pointer.
  ImageModel *model = nullptr;
  QRectF shownRegion() override { return region; }
  void centerOn(QPointF point) override { centred.append(point); }
  ImageModel *imageModel() override { return model; }
};

const QColor kCorrected(200, 150, 40);

class NavigatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_image = makeViewImage();
    // Turned a quarter, cropped to a band three times as wide as high: 3000 x 1000 full-size pixels.
    CropSettings crop;
    crop.enabled = true;
    crop.rotation = 90.0;
    // Fractions of the turned picture, which is 3000 wide and 4000 high: 0.375 to 0.625 of the
    // height is 1500 to 2500.
    crop.cropRect = QRectF(0.0, 0.375, 1.0, 0.25);
    m_image->imageModel()->updateCrop(crop);
    m_area.model = m_image->imageModel();
    // Before the turn, the band is the middle quarter of the columns, whichever way it turns.
    m_area.region = QRectF(1500.0, 0.0, 1000.0, 3000.0);
    m_navigator.resize(200, 150);
    m_navigator.setVtlImage(m_image);
    // Comes last, when the area's model and region are already set for the navigator to read.
    m_navigator.activeImageAreaChanged(&m_area, nullptr);
  }

  QImage paint() {
    const QImage image = m_navigator.grab().toImage();
    if (qEnvironmentVariableIsSet("VTL_SAVE_GRABS"))
      image.save(QStringLiteral("/tmp/navigator-test.png"));
    return image;
  }

  // Members are destroyed in reverse order, so the navigator goes before the area and the photo it
  // refers to.
  SharedVtlImage m_image;
  RecordingArea m_area;
  ImageNavigator m_navigator;
};

bool isRed(const QColor &colour) {
  return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

// Both ends are included. A short span is searched because a frame edge can fall between pixels,
// as at y 41.7.
bool redAlongColumn(const QImage &image, int x, int fromY, int toY) {
  for (int y = fromY; y <= toY; ++y)
    if (isRed(image.pixelColor(x, y)))
      return true;
  return false;
}

bool redAlongRow(const QImage &image, int y, int fromX, int toX) {
  for (int x = fromX; x <= toX; ++x)
    if (isRed(image.pixelColor(x, y)))
      return true;
  return false;
}

} // namespace

TEST_F(NavigatorTest, AWideCropFillsTheWidthCentred) {
  const QImage image = paint();
  // 200 wide, 66.7 high, from y 41.7 to 108.3.
  EXPECT_EQ(image.pixelColor(100, 60), kCorrected);
  EXPECT_EQ(image.pixelColor(3, 90), kCorrected);
  EXPECT_EQ(image.pixelColor(196, 60), kCorrected);
  EXPECT_NE(image.pixelColor(100, 30), kCorrected);
  EXPECT_NE(image.pixelColor(100, 120), kCorrected);
}

TEST_F(NavigatorTest, TheShownRegionIsFramedInRed) {
  const QImage image = paint();
  EXPECT_TRUE(redAlongColumn(image, 100, 40, 44)) << "top edge";
  EXPECT_TRUE(redAlongColumn(image, 100, 106, 110)) << "bottom edge";
  EXPECT_TRUE(redAlongRow(image, 75, 0, 2)) << "left edge";
  EXPECT_TRUE(redAlongRow(image, 75, 197, 199)) << "right edge";
  // The frame is an outline, so its middle keeps the photo's colour.
  EXPECT_FALSE(isRed(image.pixelColor(100, 75)));

  // Half the band's height, its upper half: the frame's lower edge moves up to the middle.
  m_area.region = QRectF(1500.0, 0.0, 1000.0, 1500.0);
  emit m_area.shownRegionChanged(m_area.region);
  const QImage half = paint();
  // The region is given before the turn, so halving its 3000 rows halves the frame's width in the
  // turned picture: about 100 of the 200 columns have red at the top edge.
  int redColumns = 0;
  for (int x = 0; x < 200; ++x)
    redColumns += redAlongColumn(half, x, 40, 44) ? 1 : 0;
  EXPECT_NEAR(redColumns, 100, 4) << "the frame spans half the width";
}

TEST_F(NavigatorTest, APressCentresTheActiveViewThereAndARightPressDoesNothing) {
  QTest::mousePress(&m_navigator, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
  EXPECT_TRUE(m_area.centred.isEmpty()) << "no mapping before the first paint";
  QTest::mouseRelease(&m_navigator, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
  paint();
  QTest::mousePress(&m_navigator, Qt::RightButton, Qt::NoModifier, QPoint(100, 75));
  EXPECT_TRUE(m_area.centred.isEmpty());
  QTest::mousePress(&m_navigator, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
  ASSERT_EQ(m_area.centred.size(), 1);
  // One widget pixel is 15 full-size pixels.
  EXPECT_NEAR(m_area.centred[0].x(), 2000.0, 16.0);
  // The widget's middle is the photo's middle, (2000, 1500) of 4000 x 3000; the tolerance is just
  // over one widget pixel.
  EXPECT_NEAR(m_area.centred[0].y(), 1500.0, 16.0);
  // In a move event the held button is in the buttons mask, while the button argument stays
  // NoButton.
  QMouseEvent drag(QEvent::MouseMove, QPointF(150, 75), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&m_navigator, &drag);
  EXPECT_EQ(m_area.centred.size(), 2) << "a drag follows";
}

TEST_F(NavigatorTest, OnlyTheNewAreaDrivesTheFrameEvenWhenTheOldIsReportedNull) {
  RecordingArea other;
  other.model = m_image->imageModel();
  other.region = QRectF(0.0, 0.0, 10.0, 10.0);
  // The previous area is passed as null although m_area was active, so the navigator must let go
  // of the area it remembers itself. The signal below carries a different region, which would show
  // up if m_area were still connected.
  m_navigator.activeImageAreaChanged(&other, nullptr);
  emit m_area.shownRegionChanged(QRectF(1.0, 2.0, 3.0, 4.0));
  EXPECT_EQ(m_navigator.shownRegion(), other.region);
  m_navigator.activeImageAreaChanged(nullptr, &other);
  EXPECT_EQ(m_navigator.imageArea(), nullptr);
  EXPECT_EQ(m_navigator.imageModel(), nullptr);
  paint();
}

TEST_F(NavigatorTest, AResizeKeepsTheReportedRegion) {
  m_navigator.resize(300, 120);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_navigator.shownRegion(), m_area.region);
}

TEST_F(NavigatorTest, AModelDestroyedWhileShownIsForgotten) {
  paint();
  delete m_image->imageModel();
  // The area would otherwise go on handing out the deleted model.
  m_area.model = nullptr;
  EXPECT_EQ(m_navigator.imageModel(), nullptr);
  const QImage image = paint();
  EXPECT_NE(image.pixelColor(100, 75), kCorrected);
}

namespace {

class PaintCounter : public QObject {
public:
  int paints = 0;
  // Returning false passes the event on, so the navigator still paints.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

} // namespace

// Shown on screen, the navigator must not go on showing the photo it was given before once it has none.
TEST_F(NavigatorTest, LettingGoOfThePhotoRepaintsIt) {
  m_navigator.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_navigator));
  // Handles paints still pending from the show, so that the counter sees those caused by letting
  // go of the photo.
  QCoreApplication::processEvents();
  PaintCounter counter;
  m_navigator.installEventFilter(&counter);
  m_navigator.setVtlImage(SharedVtlImage());
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
  m_navigator.removeEventFilter(&counter);
}
