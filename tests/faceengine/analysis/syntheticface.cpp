/*
 * Draws colour patches and synthetic eyes into a 4:2:0 picture held in memory. The image's planes
 * point into the picture's own vectors, which must keep their size. The setters drop positions
 * outside the picture, and drawEye changes luma only.
 */
#include "tests/faceengine/analysis/syntheticface.h"

TestPicture::TestPicture(std::uint32_t width, std::uint32_t height, std::uint8_t lumaValue,
                         std::uint8_t uValue, std::uint8_t vValue)
    : luma(std::size_t(width) * height, lumaValue),
      u(std::size_t((width + 1) / 2) * ((height + 1) / 2), uValue), v(u.size(), vValue) {
  image.format = BeautyFormat_Planar420;
  image.width = width;
  image.height = height;
  image.planes[0] = {static_cast<std::int32_t>(width), luma.data()};
  // Chroma sizes round up: a 641-pixel row has 321 samples, so its last column has one too.
  image.planes[1] = {static_cast<std::int32_t>((width + 1) / 2), u.data()};
  image.planes[2] = {static_cast<std::int32_t>((width + 1) / 2), v.data()};
}

void TestPicture::setLuma(std::int32_t x, std::int32_t y, std::uint8_t value) {
  if (x >= 0 && y >= 0 && x < std::int32_t(image.width) && y < std::int32_t(image.height))
    luma[std::size_t(y) * image.width + x] = value;
}

void TestPicture::setColour(std::int32_t x, std::int32_t y, std::uint8_t lumaValue, std::uint8_t uValue,
                            std::uint8_t vValue) {
  // Needed besides setLuma's own check, since -1 / 2 is 0 and would tint a valid chroma sample.
  if (x < 0 || y < 0 || x >= std::int32_t(image.width) || y >= std::int32_t(image.height))
    return;
  setLuma(x, y, lumaValue);
  // One sample serves a 2 x 2 block, so colouring (10, 10) also tints three neighbours, whose luma
  // stays.
  const std::size_t chroma = std::size_t(y / 2) * image.planes[1].stride + x / 2;
  u[chroma] = uValue;
  v[chroma] = vValue;
}

void drawEye(
    TestPicture &picture, const DrawnEye &eye,
    const std::function<void(std::int32_t, std::int32_t, std::int32_t *, std::int32_t *)> &toUpright) {
  const std::int64_t a2 = std::int64_t(eye.halfWidth) * eye.halfWidth,
                     b2 = std::int64_t(eye.halfHeight) * eye.halfHeight;
  const std::int64_t r2 = std::int64_t(eye.irisRadius) * eye.irisRadius;
  // The pupil's radius is 2/5 of the iris's: radius 10 gives p2 = 16, radius 4.
  const std::int64_t p2 = r2 * 4 / 25;
  for (std::int32_t y = 0; y < std::int32_t(picture.image.height); ++y) {
    for (std::int32_t x = 0; x < std::int32_t(picture.image.width); ++x) {
      std::int32_t u = 0, v = 0;
      toUpright(x, y, &u, &v);
      const std::int64_t dx = u - eye.centreX, dy = v - eye.centreY;
      const std::int64_t almond = dx * dx * b2 + dy * dy * a2;
      // The factor b2 + 6 * halfHeight + 9 is (halfHeight + 3) squared, so the lash band is 3
      // pixels thick in the middle and tapers to nothing at the corners.
      if (almond > a2 * b2) {
        // The lash line just above the upper lid.
        const std::int64_t outer = dx * dx * (b2 + 6 * eye.halfHeight + 9) + dy * dy * a2;
        if (dy < 0 && outer <= a2 * (b2 + 6 * eye.halfHeight + 9))
          picture.setLuma(x, y, 50);
        continue;
      }
      // Later tests win: with radius 10 the catchlight spans -5 to -2 both ways and replaces pupil
      // pixels such as (-2, -2).
      const std::int64_t d2 = dx * dx + dy * dy;
      std::uint8_t value = 205;
      if (d2 <= p2)
        value = 20;
      else if (d2 <= r2)
        value = 70;
      // A 4 x 4 catchlight up and left of the pupil.
      if (dx >= -eye.irisRadius / 2 && dx < -eye.irisRadius / 2 + 4 && dy >= -eye.irisRadius / 2 &&
          dy < -eye.irisRadius / 2 + 4)
        value = 255;
      picture.setLuma(x, y, value);
    }
  }
}
