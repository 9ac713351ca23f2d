/*
 * Checks that arrow keys and mouse drags move the region of the photo a view shows, that the
 * region is announced, and that the split goes along. The fixture zooms in and centres the view
 * first, so there is photo left to pan to on every side.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "tests/views/viewevents.h"
#include "tests/views/viewfixture.h"
#include "views/singleimagearea.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"

namespace {

class PanTest : public ::testing::Test {
protected:
  void SetUp() override {
    view = std::make_unique<SingleImageArea>();
    view->resize(800, 600);
    view->show();
    QApplication::processEvents();
    image = makeViewImage();
    view->setVtlImage(image);
    view->setZoom(0.5f);
    view->centerOn(QPointF(2000, 1500));
  }

  std::unique_ptr<SingleImageArea> view;
  SharedVtlImage image;
};

} // namespace

// The last announced region has to equal the current one, so a listener that only follows the
// signal never lags behind.
TEST_F(PanTest, ArrowKeysMoveTheShownRegion) {
  const QRectF before = view->shownRegion();
  QSignalSpy regions(view.get(), &SingleImageArea::shownRegionChanged);
  QTest::keyClick(view.get(), Qt::Key_Right);
  EXPECT_GT(view->shownRegion().left(), before.left());
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_GT(view->shownRegion().top(), before.top());
  EXPECT_GE(regions.count(), 2);
  EXPECT_EQ(regions.last().at(0).toRectF(), view->shownRegion());
}

// At zoom 0.5 a drag of 200 x 100 view pixels moves the region by 400 x 200 photo pixels, with 2
// view pixels of slack. The split is kept in scene coordinates, so to stay put on screen it has to
// match the newly shown region.
TEST_F(PanTest, DraggingThePhotoPansAndKeepsTheSplitWhereItWas) {
  const QRectF before = view->shownRegion();
  const QPoint start(400, 200);
  pressAt(view->viewport(), start);
  moveTo(view->viewport(), QPoint(300, 150));
  moveTo(view->viewport(), QPoint(200, 100));
  releaseAt(view->viewport(), QPoint(200, 100));
  // Dragged left and up by 200 x 100 view pixels: the photo moves with the hand.
  EXPECT_NEAR(view->shownRegion().left() - before.left(), 200.0 / view->zoom(), 2.0 / view->zoom());
  EXPECT_NEAR(view->shownRegion().top() - before.top(), 100.0 / view->zoom(), 2.0 / view->zoom());
  EXPECT_TRUE(view->splitView()->model()->hasSplit());
  EXPECT_EQ(view->splitView()->model()->splitRect(), view->shownSceneRegion());
}
