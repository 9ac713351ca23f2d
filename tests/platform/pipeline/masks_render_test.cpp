// Layer masks rendered for a picture: geometry, feather, inversion, transparency, crop frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/pipeline/layermaskrenderer.h"

namespace {

// Builds a type 2 mask. Position and size are fractions of the picture, and a feather of 0 gives a
// hard edge.
LayerMask ellipse(float cx, float cy, float w, float h, float feather = 0.0f) {
  LayerMask m;
  m.type = 2;
  m.centerX = cx;
  m.centerY = cy;
  m.width = w;
  m.height = h;
  m.feather = feather;
  return m;
}

// Gradients have no height of their own, so that field carries their position. Type 3 runs from
// the top and type 4 from the bottom.
LayerMask gradient(int type, float position, float feather) {
  LayerMask m;
  m.type = type;
  m.height = position;
  m.feather = feather;
  return m;
}

float aspectOf(int width, int height) {
  return static_cast<float>(width) / static_cast<float>(height);
}

// The effect of the layer at a pixel after the pipeline's inversion rule, 0..255.
int effect(const LayerMask &mask, const MaskRaster &raster, int x, int y) {
  // The raster value alone is not the strength of the layer: an ellipse is rendered as 0 inside
  // and 255 outside, and maskBlendsInverted tells which way to read it.
  const int m = raster.at(x, y);
  return maskBlendsInverted(mask) ? 255 - m : m;
}

// Distance of a pixel from an ellipse centred at (cx, cy) (y measured from the top) in units of its radii.
double ellipseDistance(int x, int y, int width, int height, double cx, double cy, double w, double h) {
  // The half pixel measures from the pixel's centre, and w / 2 is the radius, so 1 is the edge.
  // With width 200, centre 0.5 and w 0.5, x = 149 gives (0.7475 - 0.5) / 0.25 = 0.99, just inside.
  const double u = ((x + 0.5) / width - cx) / (w / 2);
  const double v = ((y + 0.5) / height - cy) / (h / 2);
  return std::sqrt(u * u + v * v);
}

} // namespace

TEST(LayerMaskRender, HardEllipseHasItsGeometry) {
  struct Case {
    int width, height;
    LayerMask mask;
  };
  // The mask's centerY counts upwards: 0.6 puts the centre 40 percent from the top.
  const Case cases[] = {{200, 200, ellipse(0.5f, 0.5f, 0.5f, 0.5f)},
                        {300, 200, ellipse(0.3f, 0.6f, 0.4f, 0.6f)},
                        {200, 300, ellipse(0.6f, 0.5f, 0.8f, 0.3f)}};
  for (const Case &c : cases) {
    const MaskRaster raster =
        renderLayerMask(c.mask, aspectOf(c.width, c.height), CropFrame{}, c.width, c.height);
    // The sizes are asserted before the raster is indexed with the picture's coordinates.
    ASSERT_EQ(raster.width, c.width);
    ASSERT_EQ(raster.height, c.height);
    int checked = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // 1 - centerY turns the mask's upward coordinate into one measured from the top, as the
        // rows are.
        const double d = ellipseDistance(x, y, c.width, c.height, c.mask.centerX, 1.0 - c.mask.centerY,
                                         c.mask.width, c.mask.height);
        // The ring between 0.9 and 1.1 is left unchecked, because pixels on the edge may hold
        // values in between.
        if (d < 0.9) {
          ASSERT_EQ(raster.at(x, y), 0) << x << "," << y;
          ++checked;
        } else if (d > 1.1) {
          ASSERT_EQ(raster.at(x, y), 255) << x << "," << y;
        }
      }
    }
    // Guards against a loop that passes because no pixel was inside the ellipse.
    EXPECT_GT(checked, 100);
  }
}

TEST(LayerMaskRender, FeatherRampsAndAngleTurns) {
  const int size = 240;
  const MaskRaster soft =
      renderLayerMask(ellipse(0.5f, 0.5f, 0.6f, 0.6f, 0.5f), 1.0f, CropFrame{}, size, size);
  int previous = -1;
  for (int x = size / 2; x < size; ++x) {
    // Walking outwards from the centre the raster may only rise, apart from a dip of one level.
    EXPECT_GE(soft.at(x, size / 2) + 1, previous) << x;
    previous = soft.at(x, size / 2);
  }
  EXPECT_EQ(soft.at(size / 2, size / 2), 0);
  // The radius is 72 pixels, so a point 55 to the right lies at about 0.77 of it, where the
  // feather must give a value between the extremes.
  EXPECT_GT(soft.at(size / 2 + 55, size / 2), 20);
  EXPECT_LT(soft.at(size / 2 + 55, size / 2), 235);
  // A wide flat ellipse turned by 90 degrees stands upright.
  LayerMask flat = ellipse(0.5f, 0.5f, 0.8f, 0.2f);
  // The half axes are 96 and 24 pixels: a point 80 to the right is inside and one 80 below is
  // outside. After the quarter turn the two answers swap.
  const MaskRaster lying = renderLayerMask(flat, 1.0f, CropFrame{}, size, size);
  flat.angle = 90.0f;
  const MaskRaster standing = renderLayerMask(flat, 1.0f, CropFrame{}, size, size);
  EXPECT_EQ(lying.at(size / 2 + 80, size / 2), 0);
  EXPECT_EQ(lying.at(size / 2, size / 2 + 80), 255);
  EXPECT_EQ(standing.at(size / 2 + 80, size / 2), 255);
  EXPECT_EQ(standing.at(size / 2, size / 2 + 80), 0);
}

TEST(LayerMaskRender, GradientsAndRoundedRectangle) {
  const int w = 300, h = 200;
  // Unlike the ellipse, a gradient raster is 255 on the side where it acts in full. With 200 rows,
  // row 40 is at 20 percent and row 110 at 55, while 70 and 90 lie inside the ramp.
  const MaskRaster top = renderLayerMask(gradient(3, 0.2f, 0.2f), aspectOf(w, h), CropFrame{}, w, h);
  const MaskRaster bottom = renderLayerMask(gradient(4, 0.2f, 0.2f), aspectOf(w, h), CropFrame{}, w, h);
  for (int x : {5, 150, 294}) {
    // From the top: full above 30 percent, fading out by 50 percent.
    EXPECT_EQ(top.at(x, 40), 255) << x;
    EXPECT_EQ(top.at(x, 110), 0) << x;
    EXPECT_GT(top.at(x, 70), top.at(x, 90));
    // From the bottom: none above 50 percent, full below 70 percent.
    EXPECT_EQ(bottom.at(x, 90), 0) << x;
    EXPECT_EQ(bottom.at(x, 150), 255) << x;
    EXPECT_LT(bottom.at(x, 110), bottom.at(x, 130));
  }
  LayerMask box;
  box.type = 5;
  box.width = 0.5f;
  box.height = 0.5f;
  box.feather = 0.0f;
  const MaskRaster rect = renderLayerMask(box, 1.0f, CropFrame{}, 200, 200);
  // The box covers pixels 50 to 150 both ways. The point (60, 60) is near a corner, where an
  // ellipse of the same size would already have ended, so this tells the two shapes apart.
  EXPECT_EQ(rect.at(60, 60), 0);
  EXPECT_EQ(rect.at(140, 140), 0);
  EXPECT_EQ(rect.at(40, 100), 255);
  EXPECT_EQ(rect.at(100, 160), 255);
  LayerMask whole;
  whole.type = 1;
  const MaskRaster all = renderLayerMask(whole, aspectOf(w, h), CropFrame{}, w, h);
  // Type 1 covers the whole picture, with 255 at every pixel.
  EXPECT_EQ(std::count(all.pixels.begin(), all.pixels.end(), 255), w * h);
}

TEST(LayerMaskRender, TransparencyWeakensTheEffectWhicheverWayItIsInverted) {
  const LayerMask shapes[] = {ellipse(0.5f, 0.5f, 0.5f, 0.5f, 0.3f), gradient(3, 0.2f, 0.3f),
                              gradient(4, 0.1f, 0.3f)};
  // Takes a copy, so that the invert and transparency settings do not alter the list of shapes.
  for (LayerMask mask : shapes) {
    for (bool invert : {false, true}) {
      mask.invert = invert;
      mask.transparency = 0.0f;
      const MaskRaster opaque = renderLayerMask(mask, 1.0f, CropFrame{}, 100, 100);
      // Full transparency must remove the effect, not just zero the raster: where the mask blends
      // inverted, the raster has to be 255 for the effect to be 0.
      mask.transparency = 1.0f;
      const MaskRaster clear = renderLayerMask(mask, 1.0f, CropFrame{}, 100, 100);
      mask.transparency = 0.5f;
      const MaskRaster half = renderLayerMask(mask, 1.0f, CropFrame{}, 100, 100);
      for (int y = 0; y < 100; y += 7) {
        for (int x = 0; x < 100; x += 7) {
          ASSERT_EQ(effect(mask, clear, x, y), 0)
              << mask.type << " invert " << invert << " at " << x << "," << y;
          // Half transparency halves the effect; the tolerance of 2 covers the whole-number
          // division and the rounding in the raster.
          ASSERT_NEAR(effect(mask, half, x, y), effect(mask, opaque, x, y) / 2, 2)
              << mask.type << " " << invert;
        }
      }
    }
  }
}

TEST(LayerMaskRender, CropFrameFlipsTurnsAndBounds) {
  const LayerMask left = ellipse(0.25f, 0.5f, 0.3f, 0.3f);
  CropFrame mirrored;
  mirrored.flipH = true;
  const MaskRaster plain = renderLayerMask(left, 1.0f, CropFrame{}, 200, 200);
  const MaskRaster flipped = renderLayerMask(left, 1.0f, mirrored, 200, 200);
  for (int y = 0; y < 200; y += 5) {
    for (int x = 0; x < 200; x += 5) {
      // Mirroring sends column x to 199 - x, so the blob on the left appears on the right.
      ASSERT_NEAR(flipped.at(199 - x, y), plain.at(x, y), 1) << x << "," << y;
    }
  }
  CropFrame quarter;
  quarter.rotation = 90.0f;
  const MaskShape shape = renderMaskShape(left, 1.5f, kMaskShapeSize);
  const MaskRaster canvas =
      placeMask(left, shape, 1.5f, &quarter, kMaskShapeSize, MaskInterpolation::Bicubic);
  // The quarter turn swaps the sides of the canvas: for an aspect of 1.5 it comes out upright,
  // 1024 by 1536.
  EXPECT_EQ(canvas.width, 1024);
  EXPECT_EQ(canvas.height, 1536);
  CropFrame full;
  full.rotation = 360.0f;
  // A full turn has to give identical pixels, with no trace of resampling.
  EXPECT_EQ(renderLayerMask(left, 1.0f, full, 200, 200).pixels, plain.pixels);
  // Outside the crop rectangle the mask is 0.
  LayerMask whole;
  whole.type = 1;
  CropFrame half;
  half.width = 0.5f;
  const MaskRaster cropped = renderLayerMask(whole, 0.5f, half, 200, 100);
  // The crop takes half the width around the middle, so columns 10 and 190 are both outside and
  // column 100 is inside.
  EXPECT_EQ(cropped.at(10, 50), 0);
  EXPECT_EQ(cropped.at(100, 50), 255);
  EXPECT_EQ(cropped.at(190, 50), 0);
}

// A mask is placed on the photo as it is shown, turned and mirrored by its crop frame: rendered on the
// unturned picture and then shown, it lies where the same mask rendered straight on the shown photo lies.
TEST(LayerMaskRender, TurnedAndMirroredPhotoShowsTheMaskWhereItWasPlaced) {
  struct Case {
    const char *name;
    float rotation;
    bool flipH, flipV;
  };
  const Case cases[] = {
      {"quarter", 90.0f, false, false},          {"half", 180.0f, false, false},
      {"three quarters", 270.0f, false, false},  {"minus quarter", -90.0f, false, false},
      {"mirrored, quarter", 90.0f, true, false}, {"flipped, three quarters", 270.0f, false, true}};
  LayerMask offCentre = ellipse(0.3f, 0.7f, 0.3f, 0.5f);
  // The off-centre position and the tilt remove the symmetry; with a centred, upright shape a turn
  // in the wrong direction could go unnoticed.
  offCentre.angle = 20.0f;
  LayerMask top = gradient(3, 0.15f, 0.0f);
  top.angle = 10.0f;
  const int width = 120, height = 80;
  for (const Case &c : cases) {
    CropFrame frame;
    frame.rotation = c.rotation;
    frame.flipH = c.flipH;
    frame.flipV = c.flipV;
    // An odd number of quarter turns swaps the sides, so the 120 by 80 picture is shown as 80 by
    // 120.
    const bool swap = quarterTurns(c.rotation) % 2 == 1;
    const int shownWidth = swap ? height : width;
    const int shownHeight = swap ? width : height;
    for (const LayerMask &mask : {offCentre, top}) {
      const MaskRaster shown =
          renderLayerMask(mask, aspectOf(shownWidth, shownHeight), CropFrame{}, shownWidth, shownHeight);
      // The aspect is that of the shown photo, while the raster has the size of the unturned
      // picture. The crop frame bridges the two.
      const MaskRaster picture =
          renderLayerMask(mask, aspectOf(shownWidth, shownHeight), frame, width, height);
      int wrong = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // The view mirrors the picture first and then turns it clockwise.
          int sx = c.flipH ? width - 1 - x : x;
          int sy = c.flipV ? height - 1 - y : y;
          int w = width, h = height;
          for (int turn = 0; turn < quarterTurns(c.rotation); ++turn) {
            // A clockwise quarter turn sends (x, y) to (h - 1 - y, x). The corner (0, 0) of the
            // 120 by 80 picture goes to (79, 0), the top right of the turned one, and the sides
            // are then swapped for the next turn.
            const int turnedX = h - 1 - sy;
            sy = sx;
            sx = turnedX;
            std::swap(w, h);
          }
          if (std::abs(picture.at(x, y) - shown.at(sx, sy)) > 64)
            ++wrong;
        }
      }
      // Turning can shift edge pixels slightly, so up to 2 percent of the picture, fewer than 192
      // of its 9600 pixels, may differ strongly.
      EXPECT_LT(wrong, width * height / 50) << c.name << " type " << mask.type;
    }
  }
}

TEST(LayerMaskRender, DegenerateGeometryRendersInBoundedMemory) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LayerMask zero = ellipse(0.5f, 0.5f, 0.0f, 0.0f);
  LayerMask flat = ellipse(0.5f, 0.5f, 1.0f, 1e-9f);
  LayerMask broken = ellipse(nan, nan, nan, 0.5f, nan);
  broken.angle = nan;
  LayerMask box;
  box.type = 5;
  box.width = 0.0f;
  box.height = 0.0f;
  box.radius = 0.0f;
  CropFrame squashed;
  // A crop frame without height adds another possible division by zero to the degenerate masks.
  squashed.height = 0.0f;
  for (const LayerMask &mask : {zero, flat, broken, box}) {
    // Besides a normal aspect, the extremes and NaN are tried, since a buffer sized straight from
    // the aspect could become enormous. The result must keep the requested 64 by 48; its contents
    // are not checked.
    for (float aspect : {1.0f, 1e-6f, 1e6f, nan}) {
      const MaskRaster raster = renderLayerMask(mask, aspect, squashed, 64, 48);
      EXPECT_EQ(raster.width, 64);
      EXPECT_EQ(raster.height, 48);
    }
  }
  // Negative angles wrap around, so -90 counts as three clockwise turns, and 450 is five turns, of
  // which one remains.
  EXPECT_EQ(quarterTurns(-90.0f), 3);
  EXPECT_EQ(quarterTurns(450.0f), 1);
}
