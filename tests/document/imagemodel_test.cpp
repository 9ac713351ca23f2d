/*
 * Follows crop geometry from stored settings to the pixels a view shows. Crop rectangles are
 * fractions of the turned image; the settings turn them back into a frame over the unturned one,
 * and the image model scales them to full-size and preview pixels. The remaining tests cover how
 * turns and flips combine, and that the model signals a change only when a value really differs.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "document/cropsettings.h"
#include "document/imagemodel.h"
#include "document/imagetransform.h"

namespace {

CropSettings settings(bool enabled, double rotation, const QRectF &rect, bool flipH = false,
                      bool flipV = false) {
  CropSettings s;
  s.enabled = enabled;
  s.rotation = rotation;
  s.cropRect = rect;
  s.flipH = flipH;
  s.flipV = flipV;
  return s;
}

} // namespace

TEST(CropSettingsFrame, RectangleTurnedBackAndKeptInsideTheImage) {
  // Worked case, top half at 90: the centre (0.5, 0.25) in the turned image goes back to (0.25,
  // 0.5), and the sides 1 x 0.5 change places. At 45 the turned square would span about 1.41 each
  // way, so it is cut to 1. Without rotation, x 0.1 and width 0.4 give the centre 0.3.
  const struct {
    const char *name;
    CropSettings settings;
    CropFrame expected;
  } cases[] = {
      {"disabled ignores everything",
       settings(false, 33.0, QRectF(0.1, 0.2, 0.3, 0.4), true, true),
       {false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f}},
      {"whole image at 90",
       settings(true, 90.0, QRectF(0, 0, 1, 1)),
       {false, false, 90.0f, 0.5f, 0.5f, 1.0f, 1.0f}},
      {"top half at 90 becomes the left half",
       settings(true, 90.0, QRectF(0, 0, 1, 0.5)),
       {false, false, 90.0f, 0.25f, 0.5f, 0.5f, 1.0f}},
      {"whole image at 45 is clipped",
       settings(true, 45.0, QRectF(0, 0, 1, 1)),
       {false, false, 45.0f, 0.5f, 0.5f, 1.0f, 1.0f}},
      {"flips do not move the rectangle",
       settings(true, 0.0, QRectF(0.1, 0.2, 0.4, 0.4), true, false),
       {true, false, 0.0f, 0.3f, 0.4f, 0.4f, 0.4f}},
  };
  for (const auto &c : cases) {
    const CropFrame frame = c.settings.toCropFrame();
    EXPECT_EQ(frame.flipH, c.expected.flipH) << c.name;
    EXPECT_EQ(frame.flipV, c.expected.flipV) << c.name;
    EXPECT_FLOAT_EQ(frame.rotation, c.expected.rotation) << c.name;
    EXPECT_NEAR(frame.centreX, c.expected.centreX, 1e-6) << c.name;
    EXPECT_NEAR(frame.centreY, c.expected.centreY, 1e-6) << c.name;
    EXPECT_NEAR(frame.width, c.expected.width, 1e-6) << c.name;
    EXPECT_NEAR(frame.height, c.expected.height, 1e-6) << c.name;
  }
}

TEST(CropSettingsEquality, FuzzyButZeroIsExact) {
  const CropSettings a = settings(true, 10.0, QRectF(0.1, 0.2, 0.3, 0.4));
  CropSettings b = a;
  // A difference of 1e-13 is rounding noise beside 10, while the 0.001 tried next is a real
  // change.
  b.rotation = 10.0 + 1e-13;
  EXPECT_EQ(a, b);
  b.rotation = 10.001;
  EXPECT_NE(a, b);
  const CropSettings zero = settings(true, 0.0, QRectF(0, 0, 1, 1));
  CropSettings tiny = zero;
  // A tolerance relative to the values shrinks to nothing at zero, so even 1e-15 counts as
  // different from no rotation.
  tiny.rotation = 1e-15;
  EXPECT_NE(zero, tiny);
}

TEST(ImageTransformSteps, RotationWrapsAndFlipsFollowTheView) {
  ImageTransform turns;
  for (int i = 0; i < 4; ++i)
    turns.rotate(90.0f);
  EXPECT_FLOAT_EQ(turns.rotation(), 0.0f);
  ImageTransform back;
  // The wrap removes whole turns but keeps the sign: -400 becomes -40, not 320.
  back.rotate(-400.0f);
  EXPECT_FLOAT_EQ(back.rotation(), -40.0f);

  const struct {
    float rotation;
    bool flipH;
    bool flipV;
  } cases[] = {{0.0f, true, false}, {90.0f, false, true}, {180.0f, true, false}, {270.0f, true, false}};
  for (const auto &c : cases) {
    ImageTransform transform;
    // The turn has to come first, since the flip depends on the angle already set: at 90 a
    // horizontal flip in the view sets the vertical flag.
    transform.rotate(c.rotation);
    transform.flipHorizontal();
    EXPECT_EQ(transform.isFlippedH(), c.flipH) << c.rotation;
    EXPECT_EQ(transform.isFlippedV(), c.flipV) << c.rotation;
  }
}

TEST(ImageTransformMatrix, FlipsFirstThenRotates) {
  CropSettings s = settings(true, 90.0, QRectF(0, 0, 1, 1), true, false);
  const QTransform t = ImageTransform::fromCropSettings(s).toQTransform();
  // (1, 0) mirrored to (-1, 0), then turned a quarter clockwise (y down) to (0, -1).
  const QPointF p = t.map(QPointF(1.0, 0.0));
  EXPECT_NEAR(p.x(), 0.0, 1e-9);
  // The sign reveals the order: turning first would take (1, 0) to (0, 1), which the mirror leaves
  // at +1.
  EXPECT_NEAR(p.y(), -1.0, 1e-9);
}

TEST(ImageModelView, RotatedImageStartsAtTheOrigin) {
  ImageModel model;
  // The preview size comes first, then the full size, here twice as large.
  model.setSize(QSize(200, 150), QSize(400, 300));
  model.updateCrop(settings(true, 90.0, QRectF(0.25, 0.5, 0.5, 0.25)));
  const QTransform view = model.transform();
  // A quarter turn takes (x, y) to (-y, x), which lies left of the origin. Shifting by the image
  // height of 300 brings it back, so the top left corner lands at (300, 0).
  EXPECT_EQ(view.map(QPointF(0, 0)), QPointF(300, 0));
  EXPECT_EQ(view.mapRect(QRectF(0, 0, 400, 300)), QRectF(0, 0, 300, 400));
  // Pixel crops are taken in the turned image: 300 x 400 full size, 150 x 200 preview.
  EXPECT_EQ(model.fullResCropRect(), QRectF(75, 200, 150, 100));
  // The fractions apply to 150 x 200: x is 0.25 * 150 = 37.5 and y is 0.5 * 200 = 100. The half
  // pixel is kept, not rounded.
  EXPECT_EQ(model.lowResCropRect(), QRectF(37.5, 100, 75, 50));
  EXPECT_TRUE(model.hasCrop());

  // Switching the crop off also drops its rotation: the rectangle covers the whole image and the
  // transform is the identity.
  model.updateCrop(settings(false, 90.0, QRectF(0.25, 0.5, 0.5, 0.25)));
  EXPECT_FALSE(model.hasCrop());
  EXPECT_EQ(model.fullResCropRect(), QRectF(0, 0, 400, 300));
  EXPECT_EQ(model.transform(), QTransform());
}

TEST(ImageModelSignals, OnlyRealChangesAreSignalled) {
  ImageModel model;
  QSignalSpy crops(&model, &ImageModel::requestCropChange);
  QSignalSpy transforms(&model, &ImageModel::requestTransformChange);
  model.setSize(QSize(100, 50), QSize(200, 100));
  EXPECT_EQ(transforms.count(), 1);
  EXPECT_EQ(crops.count(), 1);
  // Repeating the same sizes must stay silent, so the second crop signal counted below belongs to
  // setCrop.
  model.setSize(QSize(100, 50), QSize(200, 100));
  model.setCrop(QRectF(0.1, 0.1, 0.5, 0.5));
  EXPECT_EQ(crops.count(), 2);
  // A change of 1e-14 in the width is within the comparison's tolerance, and the identity
  // transform is already in place, so neither call may signal.
  model.setCrop(QRectF(0.1, 0.1, 0.5 + 1e-14, 0.5));
  model.setTransform(QTransform());
  EXPECT_EQ(transforms.count(), 1);
  EXPECT_EQ(crops.count(), 2);
}

TEST(ImageModelSizes, EmptySizesKeepThePreviousPixelCrops) {
  ImageModel model;
  model.setSize(QSize(100, 50), QSize(200, 100));
  model.setCrop(QRectF(0.5, 0.5, 0.5, 0.5));
  const QRectF full = model.fullResCropRect();
  EXPECT_EQ(full, QRectF(100, 50, 100, 50));
  // One empty size is enough to stop the recalculation. Otherwise the next crop would give 50 x 25
  // at the origin, since the full size is still valid.
  model.setSize(QSize(), QSize(200, 100));
  model.setCrop(QRectF(0, 0, 0.25, 0.25));
  EXPECT_EQ(model.fullResCropRect(), full);
}
