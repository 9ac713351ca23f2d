/*
 * Checks the overlays that mark clipped pixels, first as images built from small hand-made
 * pictures and then as the lists held by the view's two image items. White clipping is painted red
 * where at least one channel reaches 254, black clipping blue only where all three are zero. The
 * view test switches each warning separately and moves them from the corrected photo to the
 * original.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QPainter>

#include "tests/views/viewevents.h"
#include "tests/views/viewfixture.h"
#include "views/clippingoverlays.h"
#include "views/imageitem.h"
#include "views/singleimagearea.h"

TEST(ClippingOverlays, MarksNearWhiteChannelsAndPureBlack) {
  const struct {
    const char *name;
    QRgb pixel;
    bool white;
    bool black;
  } cases[] = {
      {"white", qRgb(255, 255, 255), true, false},   {"red at 254", qRgb(254, 0, 0), true, false},
      {"blue at 254", qRgb(3, 3, 254), true, false}, {"grey 253", qRgb(253, 253, 253), false, false},
      {"almost black", qRgb(1, 0, 0), false, false}, {"black", qRgb(0, 0, 0), false, true},
  };
  // The formats use four and three bytes per pixel, so code that assumes one pixel size fails on
  // the other.
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
    // One pixel per case: x is also the index into cases.
    QImage source(static_cast<int>(std::size(cases)), 1, format);
    for (int x = 0; x < source.width(); ++x)
      source.setPixel(x, 0, cases[x].pixel);
    QImage whites;
    QImage blacks;
    buildClippingOverlays(source, &whites, &blacks);
    ASSERT_EQ(whites.size(), source.size());
    for (int x = 0; x < source.width(); ++x) {
      EXPECT_EQ(qAlpha(whites.pixel(x, 0)) == 255, cases[x].white) << cases[x].name;
      // Opaque blue marks black; 0 is fully transparent and lets the photo through.
      EXPECT_EQ(blacks.pixel(x, 0), cases[x].black ? 0xFF0000FFu : 0u) << cases[x].name;
    }
    EXPECT_EQ(whites.pixel(0, 0), 0xFFFF0000u);
  }
}

TEST(ClippingOverlays, AClippedPatchShowsOnASaturatedRedPhoto) {
  // A red photo whose brightest part clips in red: a red warning would vanish into it.
  QImage photo(20, 20, QImage::Format_RGB32);
  // Red 225 stays below the limit of 254, so only the patch at 255 counts as clipped.
  photo.fill(qRgb(225, 20, 25));
  for (int y = 5; y < 10; ++y)
    for (int x = 5; x < 10; ++x)
      photo.setPixel(x, y, qRgb(255, 40, 40));
  QImage whites;
  QImage blacks;
  buildClippingOverlays(photo, &whites, &blacks);
  // Painting on a converted copy keeps the photo unchanged for the last comparison.
  QImage shown = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&shown);
  painter.drawImage(0, 0, whites);
  painter.end();
  EXPECT_GT(colourDistance(shown.pixel(7, 7), shown.pixel(15, 15)), 300);
  EXPECT_EQ(shown.pixel(15, 15), photo.pixel(15, 15));
}

TEST(ClippingOverlays, TheViewDrawsThemOnTheChosenPhotoOnly) {
  SingleImageArea view;
  view.resize(400, 300);
  ViewImageSpec spec;
  // Columns below 600 are white and the others black, so column 10 tests the whites and column 900
  // the blacks.
  spec.corrected = [](int x, int) { return x < 600 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); };
  SharedVtlImage image = makeViewImage(spec);
  view.setVtlImage(image);
  EXPECT_TRUE(view.correctedItem()->clippingOverlays().isEmpty());

  view.setWhitesBlacksClipping(true, true);
  const QList<QImage> overlays = view.correctedItem()->clippingOverlays();
  // The order is fixed when both are on: whites at 0, blacks at 1.
  ASSERT_EQ(overlays.size(), 2);
  EXPECT_EQ(overlays.at(0).pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(overlays.at(1).pixel(900, 10), 0xFF0000FFu);
  EXPECT_TRUE(view.originalItem()->clippingOverlays().isEmpty());

  // With the whites off, the blacks are the only entry and move up to index 0.
  view.setWhitesBlacksClipping(false, true);
  EXPECT_EQ(view.correctedItem()->clippingOverlays().size(), 1);
  view.setOverlayTarget(AbstractImageArea::OVERLAY_ORIGINAL);
  EXPECT_TRUE(view.correctedItem()->clippingOverlays().isEmpty());
  ASSERT_EQ(view.originalItem()->clippingOverlays().size(), 1);
  // The original is mid grey: no black there.
  EXPECT_EQ(view.originalItem()->clippingOverlays().at(0).pixel(900, 10), 0u);
}
