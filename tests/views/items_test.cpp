/*
 * Checks the graphics items behind the split photo view, mostly without a window. A model holds
 * the split rectangle, splitter position and zoom and signals changes; the two clippers and the
 * slider of the split view follow it. The image item is painted straight onto a canvas to check
 * its overlay order, and once through a real view to check its placement. Items added to a scene
 * belong to it, whereas the photo items given to a split view stay with the caller.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>

#include "views/imageitem.h"
#include "views/itemclipper.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"
#include "views/splitviewslider.h"

namespace {

// fill with a QRgb writes the raw pixel value, so a colour must already be premultiplied; opaque
// colours are the same either way.
QImage filled(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

} // namespace

TEST(SplitViewModel, SignalsOnlyRealChanges) {
  SplitViewModel model;
  QSignalSpy positions(&model, &SplitViewModel::requestPosChange);
  QSignalSpy rects(&model, &SplitViewModel::requestRectChange);

  // The first rectangle puts the splitter just left of it.
  model.setSplitRect(QRectF(100, 0, 400, 300));
  EXPECT_DOUBLE_EQ(model.splitterPos(), 99.0);
  EXPECT_EQ(rects.count(), 1);
  model.setSplitRect(QRectF(100, 0, 400, 300));
  EXPECT_EQ(rects.count(), 1);

  model.setSplitterPos(200.0);
  const int moves = positions.count();
  // A difference of 1e-11 counts as no move, so rounding noise sends no signal.
  model.setSplitterPos(200.0 + 1e-11);
  EXPECT_EQ(positions.count(), moves);

  // A new rectangle keeps the splitter at the same fraction of the width.
  model.setSplitRect(QRectF(0, 0, 800, 600));
  // The position was (200 - 100) / 400 = 0.25 of the old width, and 0.25 * 800 is 200 again.
  // Keeping the distance from the left edge would have given 100.
  EXPECT_DOUBLE_EQ(model.splitterPos(), 200.0);

  QSignalSpy zooms(&model, &SplitViewModel::requestZoomChange);
  // The model starts at zoom 1, so setting 1 is no change.
  model.setZoom(1.0);
  EXPECT_EQ(zooms.count(), 0);
  model.setZoom(0.5);
  EXPECT_EQ(zooms.count(), 1);
}

TEST(SplitView, ClippersFollowTheSplit) {
  QGraphicsScene scene;
  auto *split = new SplitView();
  scene.addItem(split);
  split->setSplitRect(QRectF(0, 0, 1000, 500));
  SplitViewModel *model = split->model();
  const struct {
    const char *name;
    double pos;
    bool hasSplit;
    double leftWidth;
    double rightWidth;
  } cases[] = {
      {"left of the rectangle", -1.0, true, 0.0, 1000.0},
      {"inside", 300.0, true, 300.0, 700.0},
      {"right of the rectangle", 1001.0, true, 1000.0, 0.0},
      {"split off", 300.0, false, 1000.0, 0.0},
  };
  // The widths add up to 1000 in every case. Without a split the left clipper takes it all, even
  // with the splitter at 300.
  for (const auto &c : cases) {
    model->setHasSplit(c.hasSplit);
    model->setSplitterPos(c.pos);
    EXPECT_DOUBLE_EQ(split->leftClipper()->rect().width(), c.leftWidth) << c.name;
    EXPECT_DOUBLE_EQ(split->rightClipper()->rect().width(), c.rightWidth) << c.name;
    EXPECT_EQ(split->slider()->isVisible(), c.hasSplit) << c.name;
  }
}

TEST(SplitViewSlider, GroupLineAndHandleFollowTheModel) {
  QGraphicsScene scene;
  auto *split = new SplitView();
  scene.addItem(split);
  SplitViewModel *model = split->model();
  SplitViewSlider *slider = split->slider();
  model->setSplitRect(QRectF(0, 0, 1000, 500));
  model->setHasSplit(true);

  model->setSplitterPos(0.0);
  EXPECT_TRUE(slider->line()->isVisible());
  // Positions are clamped to one unit outside the rectangle, here -1 and 1001, however far the
  // request goes.
  model->setSplitterPos(5000.0);
  EXPECT_DOUBLE_EQ(slider->pos().x(), 1001.0);
  EXPECT_FALSE(slider->line()->isVisible());
  model->setSplitterPos(-5000.0);
  EXPECT_DOUBLE_EQ(slider->pos().x(), -1.0);

  // The view magnifies by the zoom, so scale and lift shrink with it: the scale is 1 / (7.5 *
  // zoom) and the lift 40 / zoom. On screen the handle thus keeps its size and stays 40 pixels
  // above the bottom edge.
  const struct {
    double zoom;
    double scale;
    double lift;
  } zooms[] = {{0.5, 1.0 / 3.75, 80.0}, {2.0, 1.0 / 15.0, 20.0}};
  for (const auto &z : zooms) {
    model->setZoom(z.zoom);
    EXPECT_NEAR(slider->handle()->scale(), z.scale, 1e-9);
    EXPECT_NEAR(slider->handle()->pos().y(), 500.0 - z.lift, 1e-9);
  }
}

TEST(SplitView, DestroyingItLeavesThePhotoItemsToTheirOwner) {
  QGraphicsScene scene;
  auto before = std::make_unique<ImageItem>();
  auto after = std::make_unique<ImageItem>();
  auto *split = new SplitView();
  scene.addItem(split);
  split->setItems(before.get(), after.get());
  EXPECT_EQ(before->parentItem(), split->leftClipper());
  // A graphics item deletes its children, so the split view has to release the photo items first;
  // otherwise the unique_ptrs would delete them a second time.
  delete split;
  EXPECT_EQ(before->parentItem(), nullptr);
  EXPECT_EQ(after->scene(), nullptr);
}

TEST(ImageItem, PaintsClippingThenMaskOverlaysOverThePhoto) {
  ImageItem item;
  // The 4 x 2 image is stretched to 40 x 20, so image pixel (2, 0) covers canvas x 20 to 29 and y
  // 0 to 9.
  item.setSize(QSizeF(40, 20));
  item.setImage(filled(QSize(4, 2), 0xFF808080u));
  QImage whites(4, 2, QImage::Format_ARGB32_Premultiplied);
  whites.fill(0u);
  whites.setPixel(0, 0, 0xFFFF0000u);
  // This pixel is also set in the blacks layer, so its final colour tells which layer is painted
  // last.
  whites.setPixel(2, 0, 0xFFFF0000u);
  QImage blacks(4, 2, QImage::Format_ARGB32_Premultiplied);
  blacks.fill(0u);
  blacks.setPixel(2, 0, 0xFF0000FFu);
  item.setClippingOverlays({whites, blacks});
  QImage mask(4, 2, QImage::Format_ARGB32_Premultiplied);
  mask.fill(0u);
  mask.setPixel(3, 1, 0xFF00FF00u);
  item.setMaskOverlays({mask});

  QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0u);
  QPainter painter(&canvas);
  QStyleOptionGraphicsItem option;
  item.paint(&painter, &option, nullptr);
  painter.end();
  // Smooth scaling blends neighbours a little: compare the dominant colours.
  const auto dominant = [&](int x, int y) {
    const QRgb p = canvas.pixel(x, y);
    if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
      return 'r';
    if (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60)
      return 'b';
    if (qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60)
      return 'g';
    return qAbs(qRed(p) - 128) < 20 && qAbs(qBlue(p) - 128) < 20 ? 'p' : '?';
  };
  EXPECT_EQ(dominant(5, 5), 'r');
  // Blacks over whites, the mask over the photo.
  EXPECT_EQ(dominant(25, 5), 'b');
  EXPECT_EQ(dominant(35, 15), 'g');
  EXPECT_EQ(dominant(15, 15), 'p');
}

TEST(ImageItem, KeepsTheImageOfTheSameCacheKey) {
  ImageItem item;
  const QImage first = filled(QSize(2, 2), 0xFF101010u);
  item.setImage(first);
  // Copies of a QImage share one cache key, whereas an image built anew gets its own key even with
  // equal pixels.
  const QImage copy = first;
  item.setImage(copy);
  EXPECT_EQ(item.sourceKey(), first.cacheKey());
  item.setImage(filled(QSize(2, 2), 0xFF101010u));
  EXPECT_NE(item.sourceKey(), first.cacheKey());
}

// A view that is not at its window's origin: the scaled picture lands on the view, not shifted by the
// view's offset a second time.
TEST(ImageItem, ScaledPictureLandsOnAViewInsideItsWindow) {
  QWidget window;
  window.resize(300, 200);
  QGraphicsScene scene(0, 0, 150, 100);
  auto *item = new ImageItem();
  item->setSize(QSizeF(150, 100));
  item->setImage(filled(QSize(150, 100), qRgb(220, 30, 30)));
  scene.addItem(item);
  auto *view = new QGraphicsView(&scene, &window);
  view->setFrameShape(QFrame::NoFrame);
  // Without scroll bars and frame the viewport is exactly as large as the scene, 150 x 100.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setBackgroundBrush(Qt::black);
  // The view covers x 100 to 249 and y 50 to 149 of the window. A picture shifted twice would
  // start at (200, 100) and miss the first sample at (110, 60).
  view->setGeometry(100, 50, 150, 100);
  window.show();
  const QImage grab = window.grab().toImage();
  // The grab is measured in device pixels, so the sample points are scaled by this ratio.
  const qreal ratio = grab.devicePixelRatio();
  EXPECT_EQ(grab.pixelColor(QPoint(110, 60) * ratio), QColor(220, 30, 30));
  EXPECT_EQ(grab.pixelColor(QPoint(240, 140) * ratio), QColor(220, 30, 30));
  EXPECT_NE(grab.pixelColor(QPoint(280, 180) * ratio), QColor(220, 30, 30));
}
