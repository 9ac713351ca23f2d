/*
 * Sends control values through buildLayerMask into a LayerMask and back through readMaskControls,
 * and checks that the same values return. Radial masks keep size and shape, linear ones only size.
 * Further tests read masks with no extent and masks whose stored fractions must become whole
 * control values.
 */
#include <gtest/gtest.h>

#include "panels/graduated/maskcontrols.h"
#include "presets/gradfilterpresets.h"

namespace {

// Fixes feather at 30, rotation at -20 and blend at 70, the values the radial test expects back.
LayerMask written(int layer, bool radial, int shape, int size, double x = 0.5, double y = 0.5) {
  LayerMask mask;
  buildLayerMask(&mask, layer, radial, shape, size, 30, -20, static_cast<float>(x), static_cast<float>(y),
                 70);
  return mask;
}

TEST(MaskControls, RadialMasksReadBackTheirControls) {
  for (int layer : {1, 2})
    for (int size : {0, 100, 200})
      for (int shape : {-100, 0, 100}) {
        const MaskControls c = readMaskControls(written(layer, true, shape, size));
        EXPECT_TRUE(c.radial);
        EXPECT_EQ(c.size, size) << layer << " " << shape;
        EXPECT_EQ(c.shape, shape) << layer << " " << size;
        EXPECT_EQ(c.feather, 30);
        EXPECT_EQ(c.rotation, -20);
        EXPECT_EQ(c.blend, 70);
      }
}

TEST(MaskControls, LinearMasksOfBothSidesReadBackTheirSize) {
  struct Case {
    int layer;
    int type;
  };
  for (const Case &side : {Case{1, 3}, Case{2, 4}})
    for (double y : {0.2, 0.5, 0.75})
      for (int size : {0, 37, 100, 200}) {
        // Shape 55 is passed in but has to read back as 0, as a linear mask keeps no shape.
        const LayerMask mask = written(side.layer, false, 55, size, 0.3, y);
        ASSERT_EQ(mask.type, side.type);
        const MaskControls c = readMaskControls(mask);
        EXPECT_FALSE(c.radial);
        EXPECT_EQ(c.shape, 0);
        EXPECT_EQ(c.size, size) << side.type << " at " << y;
        EXPECT_NEAR(c.center.y(), y, 1e-6);
      }
}

TEST(MaskControls, MasksWithoutExtentReadAsSizeZero) {
  // With the centre on the image's edge the mask has no extent left, so the size of 150 is lost
  // and reads as 0.
  LayerMask top = written(1, false, 0, 150, 0.5, 1.0);
  EXPECT_EQ(readMaskControls(top).size, 0);
  LayerMask bottom = written(2, false, 0, 150, 0.5, 0.0);
  EXPECT_EQ(readMaskControls(bottom).size, 0);
  LayerMask flat;
  flat.type = 2;
  flat.width = 0.0f;
  flat.height = 0.3f;
  EXPECT_EQ(readMaskControls(flat).shape, 0);
}

TEST(MaskControls, TheDefaultMaskShowsAsAMediumLinearFilter) {
  const MaskControls c = readMaskControls(LayerMask());
  EXPECT_FALSE(c.radial);
  EXPECT_EQ(c.size, 100);
  EXPECT_EQ(c.shape, 0);
  EXPECT_EQ(c.feather, 50);
  EXPECT_EQ(c.blend, 100);
  EXPECT_EQ(c.rotation, 0);
  EXPECT_EQ(c.center, QPointF(0.5, 0.5));

  LayerMask stored;
  stored.angle = -45.7f;
  stored.feather = 0.125f;
  stored.transparency = 0.5f;
  const MaskControls s = readMaskControls(stored);
  // The angle is cut towards zero, -45.7 to -45, while the feather is rounded: 0.125 is 12.5
  // percent and reads as 13.
  EXPECT_EQ(s.rotation, -45);
  EXPECT_EQ(s.feather, 13);
  EXPECT_EQ(s.blend, 50);
}

} // namespace
