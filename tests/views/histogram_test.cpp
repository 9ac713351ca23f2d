/*
 * Checks the histogram widget by grabbing its drawing and sampling pixels, by reading bins back
 * after a fetch, and by clicking its boxes and arrow button. The data comes from a fake platform
 * whose four planes fill separate quarters of the 256 bins, so a pixel or a bin can be traced to
 * one plane. The fixture moves the user folders into a temporary directory before a test builds
 * its widget, because the collapsed state is kept in QSettings.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "tests/support/usersandbox.h"
#include "tests/views/browsingfixture.h"
#include "views/histogram.h"
#include "views/histogramwidget.h"

namespace {

// Plane p rises to the top over its own quarter of the bins and lies flat elsewhere.
FakeHistogramPlatform *quarterPlatform() {
  auto *fake = new FakeHistogramPlatform();
  fake->fill(2, 8, 8, [](int, int) { return qRgb(1, 2, 3); });
  fake->fill(0, 8, 8, [](int, int) { return qRgb(1, 2, 3); });
  fake->fill(1, 8, 8, [](int, int) { return qRgb(1, 2, 3); });
  // Plane 2, for example, fills bins 128 to 191, so no two planes overlap.
  for (int plane = 0; plane < 4; ++plane)
    for (int i = 64 * plane; i < 64 * plane + 64; ++i)
      fake->bins[plane][i] = 255;
  return fake;
}

class HistogramTest : public ::testing::Test {
protected:
  void SetUp() override { moveUserFoldersInto(m_home); }
  TempDir m_home;
};

bool hasTextGrey(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(117, 117, 117))
        return true;
  return false;
}

} // namespace

TEST_F(HistogramTest, DrawsTheFourPlanesInTheirColours) {
  FakeHistogramPlatform *fake = quarterPlatform();
  QVTLPlatform platform(static_cast<IVTLPlatform *>(fake));
  HistogramWidget widget;
  widget.resize(334, 152);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  widget.updateHistogram(&platform, false, nullptr);
  Histogram *drawing = widget.histogram();
  // A drawing of 255 pixels or less shows a message instead of curves, which would make the
  // samples below meaningless.
  ASSERT_GT(drawing->width(), 255);
  const QImage image = drawing->grab().toImage();
  const int y = image.height() / 2;
  const struct {
    int plane;
    QColor dominant;
  } cases[] = {{0, Qt::red}, {1, Qt::green}, {2, Qt::blue}, {3, Qt::white}};
  for (const auto &c : cases) {
    // Samples the middle of the plane's quarter: plane 1 gives bin 96, or 0.375 of the width.
    // Taking the width from the grabbed image keeps this right on scaled screens.
    const int x = static_cast<int>(image.width() * (64 * c.plane + 32) / 256.0);
    const QColor seen = image.pixelColor(x, y);
    for (const int channel : {0, 1, 2}) {
      const int wanted = channel == 0   ? c.dominant.red()
                         : channel == 1 ? c.dominant.green()
                                        : c.dominant.blue();
      const int got = channel == 0 ? seen.red() : channel == 1 ? seen.green() : seen.blue();
      // The limits leave room for blending; white needs all three channels above 140.
      if (wanted == 255)
        EXPECT_GT(got, 140) << "plane " << c.plane << " channel " << channel;
      else
        EXPECT_LT(got, 50) << "plane " << c.plane << " channel " << channel;
    }
  }
}

TEST_F(HistogramTest, TooNarrowADrawingSaysSo) {
  const struct {
    int width;
    bool message;
  } cases[] = {{255, true}, {256, false}};
  for (const auto &c : cases) {
    Histogram drawing;
    drawing.resize(c.width, 100);
    EXPECT_EQ(hasTextGrey(drawing.grab().toImage()), c.message) << c.width;
  }
}

TEST_F(HistogramTest, AFailedFetchClearsTheCurves) {
  FakeHistogramPlatform *fake = quarterPlatform();
  QVTLPlatform platform(static_cast<IVTLPlatform *>(fake));
  HistogramWidget widget;
  widget.updateHistogram(&platform, true, nullptr);
  // Bin 100 lies in plane 1's quarter, 64 to 127.
  EXPECT_EQ(widget.histogram()->bin(1, 100), 255);
  widget.updateHistogram(nullptr, true, nullptr);
  EXPECT_EQ(widget.histogram()->bin(1, 100), 255) << "no platform leaves the drawing";
  // The fake's bins still hold 255, so the 0 expected below can come from the failure alone.
  fake->result = -1;
  widget.updateHistogram(&platform, true, nullptr);
  EXPECT_EQ(widget.histogram()->bin(1, 100), 0);
}

TEST_F(HistogramTest, TheBlacksBoxGoingOffReportsWhitesOnBlacksOff) {
  HistogramWidget widget;
  QSignalSpy changed(&widget, &HistogramWidget::changed);
  widget.setClipping(true, true);
  EXPECT_EQ(changed.size(), 2) << "each box that changes reports";
  // Drops the two reports of setClipping, so that index 0 is the click's.
  changed.clear();
  widget.findChild<QCheckBox *>(QStringLiteral("checkBoxBlacks"))->click();
  ASSERT_EQ(changed.size(), 1);
  EXPECT_TRUE(changed.at(0).at(0).toBool());
  EXPECT_FALSE(changed.at(0).at(1).toBool());
}

TEST_F(HistogramTest, AStoredCollapseStartsCollapsedWithALeftArrow) {
  // Must be stored before the widget is built, since the test expects it to start collapsed.
  QSettings().setValue(QStringLiteral("ShowHistogram"), false);
  HistogramWidget widget;
  auto *button = widget.findChild<QToolButton *>(QStringLiteral("showButton"));
  ASSERT_NE(button, nullptr);
  // isHidden works here although the widget is never shown; isVisible would be false in both
  // states.
  EXPECT_TRUE(widget.histogram()->isHidden());
  EXPECT_EQ(button->arrowType(), Qt::LeftArrow);
  button->click();
  EXPECT_FALSE(widget.histogram()->isHidden());
  EXPECT_EQ(button->arrowType(), Qt::DownArrow);
  EXPECT_TRUE(QSettings().value(QStringLiteral("ShowHistogram")).toBool());
}
