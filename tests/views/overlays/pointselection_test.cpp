/*
 * Follows a picked point from the mouse to the model, and from there to the red dot and the mask
 * engine. The first tests take the model and the layer alone, the next press and drag in a real
 * view, and the last click on cropped, turned and mirrored photos. The model holds fractions of
 * the shown photo with the origin at the bottom left, so a position measured downwards turns into
 * 1 - y / height. Its signal carries the point and a flag that is true while a drag goes on and
 * false in the report that ends it.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "document/cropsettings.h"
#include "document/imagemodel.h"
#include "platform/pipeline/layermaskrenderer.h"
#include "presets/gradfilterpresets.h"
#include "tests/views/viewevents.h"
#include "tests/views/viewfixture.h"
#include "views/imagearea.h"
#include "views/imageitem.h"
#include "views/overlays/imagepointselectionlayer.h"
#include "views/overlays/imagepointselectionmodel.h"
#include "views/singleimagearea.h"

namespace {

// Each coordinate is clamped by itself, so {1.5, -0.2} has to be stored as {1.0, 0.0}: one bad
// coordinate neither rejects the point nor changes the other.
struct ClampCase {
  const char *name;
  QPointF given;
  QPointF stored;
};

class PointClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(PointClampTest, StoresThePointInsideTheUnitSquare) {
  ImagePointSelectionModel model;
  model.setPoint(GetParam().given, true);
  EXPECT_DOUBLE_EQ(model.point().x(), GetParam().stored.x());
  EXPECT_DOUBLE_EQ(model.point().y(), GetParam().stored.y());
}

INSTANTIATE_TEST_SUITE_P(Points, PointClampTest,
                         ::testing::Values(ClampCase{"beyondRightBelowBottom", {1.5, -0.2}, {1.0, 0.0}},
                                           ClampCase{"beyondLeftAboveTop", {-3.0, 7.0}, {0.0, 1.0}},
                                           ClampCase{"inside", {0.25, 0.75}, {0.25, 0.75}}),
                         [](const ::testing::TestParamInfo<ClampCase> &row) {
                           // GoogleTest builds the test's name from this, so a row's name has to
                           // be unique and made of letters, digits or underscores.
                           return std::string(row.param.name);
                         });

// A report is due when the point or the moving flag changes. A new model already holds (0, 0) with
// the flag false, so setting just that is silent, and a shift of 1e-13 counts as no move. The same
// point with the flag going from true to false does report, or listeners would miss the end of a
// drag.
TEST(PointModelTest, SignalsOnlyARealChange) {
  ImagePointSelectionModel model;
  QSignalSpy spy(&model, &ImagePointSelectionModel::pointSelected);
  model.setPoint(QPointF(0.0, 0.0), false);
  EXPECT_EQ(spy.count(), 0);
  model.setPoint(QPointF(0.4, 0.6), true);
  model.setPoint(QPointF(0.4 + 1e-13, 0.6), true);
  EXPECT_EQ(spy.count(), 1);
  model.setPoint(QPointF(0.4, 0.6), false);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_FALSE(spy.at(1).at(1).toBool());
  // A point computed from an empty layer is no point.
  model.setPoint(QPointF(qQNaN(), 0.5), true);
  EXPECT_EQ(spy.count(), 2);
  EXPECT_DOUBLE_EQ(model.point().x(), 0.4);
}

// The red pixels of a row of a rendering.
int redRun(const QImage &image, int row) {
  int count = 0;
  for (int x = 0; x < image.width(); ++x) {
    const QRgb pixel = image.pixel(x, row);
    if (qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60)
      ++count;
  }
  return count;
}

// The layer alone in a scene of 400 x 300 image pixels, rendered one pixel per image pixel.
QImage renderLayer(ImagePointSelectionLayer *layer) {
  QGraphicsScene scene;
  scene.addItem(layer);
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  scene.render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
  painter.end();
  // A scene deletes the items it still holds when it goes. The callers keep their layer on the
  // stack and render it several times, so it has to be taken out first.
  scene.removeItem(layer);
  return image;
}

// The radius in image pixels is 4 / zoom: at zoom 0.25 that is 16, hence a run of 32. The point
// (0.25, 0.75) lies at row (1 - 0.75) * 300 = 75; row 225 is where it would land if y were counted
// from the top. A zoom of 0 has no usable radius and has to draw nothing.
TEST(PointLayerTest, TheDotKeepsFourScreenPixelsOfRadius) {
  ImagePointSelectionModel model;
  model.setPoint(QPointF(0.5, 0.5), false);
  ImagePointSelectionLayer layer;
  layer.setModel(&model);
  layer.setSize(QSizeF(400, 300));
  // Before the view hands its zoom over: one screen pixel per image pixel, a dot of radius 4.
  EXPECT_NEAR(redRun(renderLayer(&layer), 150), 8, 1);
  layer.setZoom(0.25);
  EXPECT_NEAR(redRun(renderLayer(&layer), 150), 32, 1);
  // The dot is centred with the origin at the bottom left.
  model.setPoint(QPointF(0.25, 0.75), false);
  const QImage image = renderLayer(&layer);
  EXPECT_NEAR(redRun(image, 75), 32, 1);
  EXPECT_EQ(redRun(image, 225), 0);
  layer.setZoom(0.0);
  EXPECT_EQ(redRun(renderLayer(&layer), 75), 0);
}

TEST(PointLayerTest, ADeletedModelLeavesTheLayerInert) {
  auto model = std::make_unique<ImagePointSelectionModel>();
  model->setPoint(QPointF(0.5, 0.5), false);
  ImagePointSelectionLayer layer;
  layer.setModel(model.get());
  layer.setSize(QSizeF(400, 300));
  // The layer doesn't own its model. It has to notice the deletion by itself, since nobody calls
  // setModel(nullptr) here.
  model.reset();
  EXPECT_EQ(layer.model(), nullptr);
  EXPECT_EQ(redRun(renderLayer(&layer), 150), 0);
}

// A single view in a small window showing the corrected photo, 4000 x 3000 pixels.
class PointViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    view = std::make_unique<SingleImageArea>();
    view->resize(805, 605);
    view->setDisplayMode(AbstractImageArea::DISPLAY_CORRECTED);
    image = makeViewImage();
    view->setVtlImage(image);
    view->show();
    QApplication::processEvents();
    model.setPoint(QPointF(0.5, 0.5), false);
    view->showPointSelectionLayer(&model);
  }

  QWidget *viewport() const { return view->viewport(); }
  // Takes scene coordinates, which are full-resolution photo pixels, and rounds to a whole view
  // pixel. One view pixel covers several photo pixels in this small window, so the tests compare
  // picked points with a tolerance.
  QPoint at(double x, double y) const { return view->mapFromScene(QPointF(x, y)); }

  // Members are destroyed in reverse order, so the model goes before the view that may still show
  // a layer for it. The layer has to stand that, as in the test of the deleted model above.
  std::unique_ptr<SingleImageArea> view;
  SharedVtlImage image;
  ImagePointSelectionModel model;
};

TEST_F(PointViewTest, TheLayerLiesOverTheShownPhotoWithTheViewsZoom) {
  // Slot 0 belongs to the original photo and slot 1 to the corrected one. With only the corrected
  // photo displayed, slot 0 stays empty.
  EXPECT_EQ(view->pointSelectionLayer(0), nullptr);
  ImagePointSelectionLayer *layer = view->pointSelectionLayer(1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->parentItem(), static_cast<QGraphicsItem *>(view->correctedItem()));
  EXPECT_EQ(layer->size(), QSizeF(4000, 3000));
  EXPECT_DOUBLE_EQ(layer->zoom(), view->zoom());
  view->setZoom(1.0f);
  EXPECT_DOUBLE_EQ(layer->zoom(), 1.0);
}

// A press at (20, 20) gives 20 / 4000 = 0.005 across and 1 - 20 / 3000 = 0.993 up, within 0.01 of
// the corner. The drag then goes on past the photo's edge, where clamping gives the corner itself,
// so that comparison needs no tolerance.
TEST_F(PointViewTest, CornersGiveTheEdgesOfTheUnitSquare) {
  struct Corner {
    QPointF inside;
    QPointF beyond;
    QPointF expected;
  };
  const Corner corners[] = {
      {{20, 20}, {-400, -400}, {0.0, 1.0}},
      {{3980, 2980}, {4400, 3400}, {1.0, 0.0}},
  };
  for (const Corner &corner : corners) {
    QSignalSpy spy(&model, &ImagePointSelectionModel::pointSelected);
    pressAt(viewport(), at(corner.inside.x(), corner.inside.y()));
    ASSERT_GE(spy.count(), 1);
    EXPECT_NEAR(model.point().x(), corner.expected.x(), 0.01);
    EXPECT_NEAR(model.point().y(), corner.expected.y(), 0.01);
    moveTo(viewport(), at(corner.beyond.x(), corner.beyond.y()));
    releaseAt(viewport(), at(corner.beyond.x(), corner.beyond.y()));
    EXPECT_EQ(model.point(), corner.expected);
    // However many reports the drag makes, exactly one may carry false, and it has to be the last:
    // a listener may do its final work on it.
    int ends = 0;
    for (const QList<QVariant> &report : spy)
      ends += report.at(1).toBool() ? 0 : 1;
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(spy.last().at(1).toBool());
  }
}

// The release doesn't move the point, so only the change of the flag makes the model report a
// second time. Photo pixel (1000, 750) is a quarter across and a quarter down, which is (0.25,
// 0.75) from the bottom left.
TEST_F(PointViewTest, APressInPlaceEndsWithOneFinalReport) {
  QSignalSpy spy(&model, &ImagePointSelectionModel::pointSelected);
  pressAt(viewport(), at(1000, 750));
  releaseAt(viewport(), at(1000, 750));
  ASSERT_EQ(spy.count(), 2);
  EXPECT_TRUE(spy.at(0).at(1).toBool());
  EXPECT_FALSE(spy.at(1).at(1).toBool());
  EXPECT_NEAR(model.point().x(), 0.25, 0.01);
  EXPECT_NEAR(model.point().y(), 0.75, 0.01);
}

TEST_F(PointViewTest, HidingTheLayerFromTheFinalReportIsSafe) {
  QObject::connect(&model, &ImagePointSelectionModel::pointSelected, view.get(),
                   [this](QPointF, bool moving) {
                     if (!moving)
                       view->hidePointSelectionLayer();
                   });
  // The listener hides the layer while the release is still being handled. The layer therefore has
  // to leave the view and the scene at once but live on until events are processed; the QPointer
  // shows both moments.
  QPointer<ImagePointSelectionLayer> layer = view->pointSelectionLayer(1);
  pressAt(viewport(), at(2000, 1500));
  moveTo(viewport(), at(2100, 1500));
  releaseAt(viewport(), at(2100, 1500));
  EXPECT_EQ(view->pointSelectionLayer(1), nullptr);
  ASSERT_FALSE(layer.isNull());
  EXPECT_EQ(layer->scene(), nullptr);
  EXPECT_TRUE(waitUntil([&] { return layer.isNull(); }));
  // Presses reach the view again: a drag pans it once zoomed in.
  view->setZoom(1.0f);
  const QPointF centre = view->mapToScene(viewport()->rect().center());
  pressAt(viewport(), QPoint(400, 300));
  moveTo(viewport(), QPoint(300, 250));
  releaseAt(viewport(), QPoint(300, 250));
  EXPECT_NE(view->mapToScene(viewport()->rect().center()), centre);
}

TEST_F(PointViewTest, TheHostAreaShowsNoneForAModelDeletedMeanwhile) {
  ImageArea area;
  area.resize(805, 605);
  area.setVtlImage(image);
  auto picked = std::make_unique<ImagePointSelectionModel>();
  area.showPointSelectionLayer(picked.get());
  auto *single = qobject_cast<SingleImageArea *>(area.hostedView());
  ASSERT_NE(single, nullptr);
  EXPECT_NE(single->pointSelectionLayer(0), nullptr);
  picked.reset();
  area.setViewMode(ImageArea::SIDE_BY_SIDE);
  area.setViewMode(ImageArea::SINGLE_VIEW);
  // Asked for again because the pointer from before the two mode switches may no longer be the
  // hosted view.
  single = qobject_cast<SingleImageArea *>(area.hostedView());
  ASSERT_NE(single, nullptr);
  // Both slots are checked, so a layer can't hide in the one that isn't displayed.
  EXPECT_EQ(single->pointSelectionLayer(0), nullptr);
  EXPECT_EQ(single->pointSelectionLayer(1), nullptr);
}

// The crop is given in fractions of the photo, {0, 0, 1, 1} being all of it, and the rotation in
// degrees.
struct ShownCase {
  const char *name;
  bool flipH, flipV;
  double rotation;
  QRectF crop;
};

class PointOnShownPhotoTest : public ::testing::TestWithParam<ShownCase> {};

// The mean of the pixels that pass, or a null point when none does.
template <typename Passes> QPointF centroid(int width, int height, const Passes &passes) {
  double x = 0.0, y = 0.0;
  int count = 0;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      if (passes(column, row)) {
        x += column + 0.5;
        y += row + 0.5;
        ++count;
      }
  return count == 0 ? QPointF() : QPointF(x / count, y / count);
}

// A click on the photo as shown (cropped, turned, mirrored) puts the filter's centre, and the dot, where
// the click was; the engine draws a radial mask of that centre around the same spot.
TEST_P(PointOnShownPhotoTest, TheClickedPointIsTheCentreOnTheShownPhoto) {
  const ShownCase &c = GetParam();
  SingleImageArea view;
  view.resize(805, 605);
  view.setDisplayMode(AbstractImageArea::DISPLAY_CORRECTED);
  // Bluer downwards and redder to the right before the turn, so that a grab shows how it is turned.
  ViewImageSpec spec;
  spec.previewSize = spec.fullBufferSize;
  // Green stays at 140, above the limit of 60 in the dot's colour test, so no pixel of the photo
  // is taken for the dot.
  spec.corrected = [](int x, int y) { return qRgb(60 + x * 150 / 400, 140, 60 + y * 150 / 300); };
  SharedVtlImage image = makeViewImage(spec);
  CropSettings settings;
  settings.enabled = true;
  settings.flipH = c.flipH;
  settings.flipV = c.flipV;
  settings.rotation = c.rotation;
  settings.cropRect = c.crop;
  image->imageModel()->updateCrop(settings);
  view.setVtlImage(image);
  view.show();
  QApplication::processEvents();
  ImagePointSelectionModel model;
  model.setPoint(QPointF(0.5, 0.5), false);
  view.showPointSelectionLayer(&model);

  // A point a third of the way across and a quarter of the way down the photo as shown.
  const double across = 0.3, down = 0.25;
  // The crop as it lies in the scene after turning and mirroring. The fractions are taken from
  // this rectangle, not from the whole photo.
  const QRectF shown = image->imageModel()->fullResCropRect();
  const QPointF clicked(shown.left() + across * shown.width(), shown.top() + down * shown.height());
  const QPoint at = view.mapFromScene(clicked);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  const QPointF picked = model.point();
  EXPECT_NEAR(picked.x(), across, 0.005) << c.name;
  EXPECT_NEAR(picked.y(), 1.0 - down, 0.005) << c.name;

  // The dot at the click, and where a centre loaded from the filter's settings lies on the photo shown.
  const auto dotAt = [&](const QPointF &expected, const char *when) {
    QApplication::processEvents();
    const QImage grab = view.viewport()->grab().toImage();
    // Setting this variable to anything keeps each grab as a picture, named after the case and the
    // moment, to look at by eye.
    if (qEnvironmentVariableIsSet("VTL_SAVE_GRABS"))
      grab.save(QStringLiteral("/tmp/pointselection-%1-%2.png").arg(QString::fromLatin1(c.name), when));
    const QPointF dot = centroid(grab.width(), grab.height(), [&](int x, int y) {
      const QRgb pixel = grab.pixel(x, y);
      return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
    });
    ASSERT_FALSE(dot.isNull()) << c.name << " " << when;
    EXPECT_LT(QLineF(dot, expected).length(), 1.5) << c.name << " " << when;
  };
  dotAt(QPointF(at) + QPointF(0.5, 0.5), "clicked");
  model.setPoint(QPointF(0.8, 0.4), false);
  dotAt(view.mapFromScene(QPointF(shown.left() + 0.8 * shown.width(), shown.top() + 0.6 * shown.height())) +
            QPointF(0.5, 0.5),
        "loaded");

  // The engine's mask on the unturned, uncropped picture, a tenth of the photo's size.
  LayerMask mask;
  // The picked fractions go in just as the model holds them, so the engine has to read them with
  // the same origin and on the same cropped and turned photo.
  buildLayerMask(&mask, 1, true, 0, 20, 0, 0, static_cast<float>(picked.x()), static_cast<float>(picked.y()),
                 100);
  const CropFrame frame = settings.toCropFrame();
  const int width = 400, height = 300;
  // The crop's width to height in pixels: a frame of 0.6 by 0.5 gives 0.6 / 0.5 * 400 / 300 = 1.6,
  // and 0.625 after an odd number of quarter turns. Keep the order of the factors, as width /
  // height alone is an integer division and gives 1.
  float aspect = frame.width / frame.height * width / height;
  if (quarterTurns(frame.rotation) % 2 == 1)
    aspect = 1.0f / aspect;
  const MaskRaster picture = renderLayerMask(mask, aspect, frame, width, height);
  // QTransform applies the left factor first: mask pixels are scaled up to the photo's 4000 x
  // 3000, then turned, mirrored and placed as in the scene.
  const QTransform toScene = QTransform::fromScale(10.0, 10.0) * image->imageModel()->transform();
  // Outside the crop the mask is 0 as well: only the pixels shown count.
  const QPointF inside = centroid(width, height, [&](int x, int y) {
    return picture.at(x, y) < 128 && shown.contains(toScene.map(QPointF(x + 0.5, y + 0.5)));
  });
  ASSERT_FALSE(inside.isNull()) << c.name;
  const QPointF centre = toScene.map(inside);
  EXPECT_NEAR(centre.x(), clicked.x(), 0.02 * shown.width()) << c.name;
  EXPECT_NEAR(centre.y(), clicked.y(), 0.02 * shown.height()) << c.name;
}

// Quarter, half and three-quarter turns each come with a mirroring, so a turn and a flip applied
// in the wrong order show up as a misplaced point.
INSTANTIATE_TEST_SUITE_P(
    Shown, PointOnShownPhotoTest,
    ::testing::Values(ShownCase{"cropped", false, false, 0.0, {0.5, 0.25, 0.5, 0.6}},
                      ShownCase{"turnedAndMirrored", true, false, 90.0, {0.0, 0.0, 1.0, 1.0}},
                      ShownCase{"croppedTurnedBackAndFlipped", false, true, 270.0, {0.1, 0.2, 0.6, 0.5}},
                      ShownCase{"croppedHalfTurnedAndMirrored", true, false, 180.0, {0.3, 0.0, 0.7, 0.8}}),
    [](const ::testing::TestParamInfo<ShownCase> &row) { return std::string(row.param.name); });

} // namespace
