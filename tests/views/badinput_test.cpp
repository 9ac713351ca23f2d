/*
 * Puts a single image view through zooming, scrolling, mode changes, clipping, resizing and
 * painting while it has nothing to show: no image, an image without a model, or a model with an
 * empty crop. The tests share one routine for these calls and then check their own signs of an
 * empty view. The last test also lets the sizes arrive late and expects the photo to be fitted
 * then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QApplication>

#include "document/imagemodel.h"
#include "tests/views/viewfixture.h"
#include "views/imageitem.h"
#include "views/singleimagearea.h"
#include "views/splitview.h"

namespace {

void exercise(SingleImageArea &view) {
  view.zoomIn(QPoint(10, 10));
  view.zoomOut();
  view.setZoom(2.0f, QPoint(5, 5));
  view.setShownRegion(QRectF(0, 0, 10, 10));
  view.centerOn(QPointF(5, 5));
  view.setZoomMode(AbstractImageArea::ZOOM_FILL);
  view.setDisplayMode(AbstractImageArea::DISPLAY_ORIGINAL);
  view.setDisplayMode(AbstractImageArea::DISPLAY_SPLIT);
  view.setWhitesBlacksClipping(true, true);
  view.resize(300, 200);
  // Runs what the calls above have queued. The grab then forces a paint, so the drawing code meets
  // the empty state too.
  QApplication::processEvents();
  view.grab();
}

} // namespace

TEST(ViewBadInput, ANullImageShowsNothing) {
  SingleImageArea view;
  view.show();
  // A fresh view draws no split handle over nothing.
  EXPECT_FALSE(view.splitView()->isVisible());
  view.setVtlImage(SharedVtlImage());
  exercise(view);
  EXPECT_TRUE(view.originalItem()->image().isNull());
  EXPECT_TRUE(view.correctedItem()->clippingOverlays().isEmpty());
  EXPECT_EQ(view.regionLimitedToMaxZoom(QRect(0, 0, 10, 10)), QRect());
}

TEST(ViewBadInput, AnImageWithoutModelShowsNothing) {
  SingleImageArea view;
  view.show();
  ViewImageSpec spec;
  spec.withModel = false;
  SharedVtlImage image = makeViewImage(spec);
  view.setVtlImage(image);
  exercise(view);
  EXPECT_FALSE(view.originalItem()->isVisible());
  EXPECT_FALSE(view.splitView() == nullptr);
  EXPECT_TRUE(view.shownRegion().isNull());
}

TEST(ViewBadInput, AnEmptyCropShowsNothingAndKeepsTheZoom) {
  SingleImageArea view;
  view.resize(400, 300);
  view.show();
  ViewImageSpec spec;
  spec.withModel = false;
  SharedVtlImage image = makeViewImage(spec);
  // A model that has no sizes yet has an empty crop rectangle.
  auto *model = new ImageModel(image.data());
  // The model is attached before the view gets the image, so the view meets an empty crop and not
  // a missing model.
  image->setImageModel(model);
  view.setVtlImage(image);
  ASSERT_TRUE(model->fullResCropRect().isEmpty());
  EXPECT_FALSE(view.splitView()->isVisible());
  EXPECT_FALSE(view.correctedItem()->isVisible());
  exercise(view);
  EXPECT_TRUE(std::isfinite(view.zoom()));
  EXPECT_TRUE(std::isfinite(view.fitZoom()));
  EXPECT_TRUE(view.shownSceneRegion().isEmpty());
  const float zoom = view.zoom();
  // An empty crop gives nothing to fit, so neither the mode nor the resize may move the zoom.
  view.setZoomMode(AbstractImageArea::ZOOM_FIT);
  view.resize(500, 400);
  QApplication::processEvents();
  EXPECT_FLOAT_EQ(view.zoom(), zoom);

  // Sizes arrive: the photo is fitted.
  model->setSize(QSize(1200, 900), QSize(4000, 3000));
  // Width decides in the 500 by 400 view: 495 / 4000 is about 0.124, while the height would allow
  // about 400 / 3000 = 0.133.
  EXPECT_NEAR(view.zoom(), 495.0f / 4000.0f, 1e-4);
  EXPECT_FALSE(view.shownSceneRegion().isEmpty());
  EXPECT_TRUE(view.splitView()->isVisible());
  EXPECT_TRUE(view.correctedItem()->isVisible());
}
