/*
 * Turns and mirrors a working image in place, carries a rectangle along with it, and works out
 * crop geometry. orientationMatrices composes the orientation code with the crop's flips and
 * quarter turns into one Matrix, maps the optional rectangle through it, then has remap rewrite
 * the pixels in a single pass from a temporary copy. quarterTurns supplies the number of turns;
 * cropRegion stands apart and converts a fractional crop to whole pixels.
 */
#include "platform/base/orientation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/base/imagebuffer.h"

namespace {

// A 2 x 2 matrix acting on row vectors: (x, y) -> (x m11 + y m21, x m12 + y m22), y pointing down.
struct Matrix {
  int m11 = 1, m12 = 0, m21 = 0, m22 = 1;

  // This transform followed by `next`.
  Matrix then(const Matrix &next) const {
    return {m11 * next.m11 + m12 * next.m21, m11 * next.m12 + m12 * next.m22, m21 * next.m11 + m22 * next.m21,
            m21 * next.m12 + m22 * next.m22};
  }
  // The entries are those of a rotation or mirror, so the inverse is the transpose.
  Matrix inverse() const { return {m11, m21, m12, m22}; }
  bool isIdentity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1; }
};

// Takes (1, 0) to (0, 1): what pointed right now points down, a clockwise quarter turn.
const Matrix kTurn{0, 1, -1, 0};
const Matrix kMirrorH{-1, 0, 0, 1};
const Matrix kMirrorV{1, 0, 0, -1};

// The numbering agrees with the Exif orientation tag. Code 5 works out as {0, 1, 1, 0}, which
// swaps x and y; values not listed, 0 and 1 among them, give the identity.
Matrix transformOfCode(int code) {
  switch (code) {
  case 2:
    return kMirrorH;
  case 3:
    return kTurn.then(kTurn);
  case 4:
    return kMirrorV;
  case 5:
    return kTurn.then(kMirrorH);
  case 6:
    return kTurn;
  case 7:
    return kTurn.then(kTurn).then(kTurn).then(kMirrorH);
  case 8:
    return kTurn.then(kTurn).then(kTurn);
  default:
    return {};
  }
}

// One term of a source coordinate for position k along a target side of n pixels. A negative entry
// counts from the far end, so k = 1 of 5 gives 3 and the index stays in range without a separate
// offset.
int part(int m, int k, int n) {
  if (m == 0)
    return 0;
  return m > 0 ? k : n - 1 - k;
}

// Walks the target and looks up each source pixel, so `width` and `height` are the target's.
// Reading m by rows instead of columns applies its transpose, the inverse. Under kTurn a 3 x 2
// source becomes 2 x 3, and target pixel (0, 0) comes from column 0, row 1, the old bottom left.
template <int Bytes>
void remap(const std::uint8_t *source, int sourceStride, std::uint8_t *target, int targetStride, int width,
           int height, const Matrix &m) {
  for (int i = 0; i < height; ++i) {
    std::uint8_t *out = target + static_cast<std::size_t>(i) * static_cast<std::size_t>(targetStride);
    const int colFromRow = part(m.m12, i, height);
    const int rowFromRow = part(m.m22, i, height);
    for (int j = 0; j < width; ++j) {
      const int column = part(m.m11, j, width) + colFromRow;
      const int row = part(m.m21, j, width) + rowFromRow;
      std::memcpy(out + static_cast<std::size_t>(j) * Bytes,
                  source + static_cast<std::size_t>(row) * static_cast<std::size_t>(sourceStride) +
                      static_cast<std::size_t>(column) * Bytes,
                  Bytes);
    }
  }
}

} // namespace

bool orientationMatrices(int code, const CropFrame *crop, ImageBuffer &image, RectF *rect) {
  Matrix m = transformOfCode(std::abs(code));
  // A negative code undoes the orientation its positive value applies.
  if (code < 0)
    m = m.inverse();
  if (crop) {
    // The order matters: a flip followed by a quarter turn differs from the same turn followed by
    // the flip.
    if (crop->flipH)
      m = m.then(kMirrorH);
    if (crop->flipV)
      m = m.then(kMirrorV);
    for (int turns = quarterTurns(*crop); turns > 0; --turns)
      m = m.then(kTurn);
  }
  const int width = image.width;
  const int height = image.height;
  // m11 is 0 just when x and y trade places, so the sides trade too.
  const bool exchanged = m.m11 == 0;
  const int newWidth = exchanged ? height : width;
  const int newHeight = exchanged ? width : height;

  if (rect) {
    // Corners are taken relative to the image centre with y pointing up. For code 6 without a
    // crop, a 100 x 60 image and a 30 x 15 rectangle at (10, 20) give x from -40 to -10 and y from
    // -5 to 10; mapped, minX is -5 and maxY 40, so the result is 15 x 30 at (25, 10) in the 60 x
    // 100 image.
    const float halfW = static_cast<float>(width / 2);
    const float halfH = static_cast<float>(height / 2);
    const float left = rect->x - halfW;
    const float right = rect->x + rect->width - halfW;
    const float top = halfH - rect->y;
    const float bottom = halfH - rect->y - rect->height;
    const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    // Pointing y up reverses the sense of a rotation, so its inverse matrix is the one to apply
    // here; a horizontal or vertical mirror is its own inverse.
    const Matrix inv = m.inverse();
    const bool halfTurn = std::abs(code) == 5 || std::abs(code) == 7;
    float minX = 0.0f;
    float maxY = 0.0f;
    for (int c = 0; c < 4; ++c) {
      float x = corners[c][0] * static_cast<float>(inv.m11) + corners[c][1] * static_cast<float>(inv.m21);
      float y = corners[c][0] * static_cast<float>(inv.m12) + corners[c][1] * static_cast<float>(inv.m22);
      if (halfTurn) {
        x = -x;
        y = -y;
      }
      minX = c == 0 ? x : std::min(minX, x);
      maxY = c == 0 ? y : std::max(maxY, y);
    }
    if (std::abs(code) > 4)
      std::swap(rect->width, rect->height);
    rect->x = static_cast<float>(newWidth / 2) + minX;
    rect->y = static_cast<float>(newHeight / 2) - maxY;
  }

  // Returns ahead of the pixel checks, so an identity succeeds even on a record without pixels.
  if (m.isIdentity())
    return true;

  int bits = 24;
  if (image.channels == 4 && image.bitsPerChannel == 8)
    bits = 32;
  else if (image.channels == 4 && image.bitsPerChannel == 16)
    bits = 64;
  else if (image.channels == 3 && image.bitsPerChannel == 16)
    bits = 48;
  const int bytesPerPixel = bits / 8;
  const int newStride = dibStride(newWidth, bits);
  if (!image.hasPixels() || width <= 0 || height <= 0 ||
      static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(height) > image.byteSize ||
      image.stride < width * bytesPerPixel)
    return false;
  // The result goes back into the same block, and row padding can make it larger: 4 x 1 at 24 bits
  // takes 12 bytes, but turned to 1 x 4 it needs 16 and is refused.
  if (image.byteSize < static_cast<std::size_t>(newHeight) * static_cast<std::size_t>(newStride))
    return false;
  // remap overwrites the block it would otherwise still be reading from.
  std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[image.byteSize]);
  if (!copy)
    return false;
  std::memcpy(copy.get(), image.pixels, image.byteSize);
  switch (bytesPerPixel) {
  case 3:
    remap<3>(copy.get(), image.stride, image.pixels, newStride, newWidth, newHeight, m);
    break;
  case 4:
    remap<4>(copy.get(), image.stride, image.pixels, newStride, newWidth, newHeight, m);
    break;
  case 6:
    remap<6>(copy.get(), image.stride, image.pixels, newStride, newWidth, newHeight, m);
    break;
  default:
    remap<8>(copy.get(), image.stride, image.pixels, newStride, newWidth, newHeight, m);
    break;
  }
  // Padding bytes of the new rows would otherwise keep stale pixels of the old layout.
  const int rowBytes = newWidth * bytesPerPixel;
  if (newStride > rowBytes)
    for (int i = 0; i < newHeight; ++i)
      std::memset(image.pixels + static_cast<std::size_t>(i) * static_cast<std::size_t>(newStride) + rowBytes,
                  0, static_cast<std::size_t>(newStride - rowBytes));
  // byteSize keeps the block's size, which may now exceed height x stride.
  image.width = newWidth;
  image.height = newHeight;
  image.stride = newStride;
  return true;
}

// Returns 0 to 4, dropping fractions of a quarter: 89.9 gives 0 and -90 becomes 270, hence 3. An
// angle that is not finite counts as no rotation.
int quarterTurns(const CropFrame &crop) {
  double rotation = crop.rotation;
  if (!std::isfinite(rotation))
    return 0;
  // Whole turns are dropped first so that huge angles neither loop long nor overflow the integer.
  if (std::fabs(rotation) > 1.0e6)
    rotation = std::fmod(rotation, 360.0);
  int angle = static_cast<int>(rotation);
  if (angle < 0) {
    angle %= 360;
    if (angle < 0)
      angle += 360;
  } else if (angle > 360) {
    // Maps into 1 to 360 rather than 0 to 359: 450 gives 90, while 720 gives 360 and thus 4 turns,
    // which compose to the identity.
    angle = (angle - 1) % 360 + 1;
  }
  return angle / 90;
}

// Centre and size are fractions of the image. At width 200, centreX 0.875 and crop width 0.5 span
// 125 to 225; the right edge is clamped to 200, leaving x 125 and width 75. A crop wholly outside
// comes out with a zero side.
PixelRect cropRegion(const CropFrame &crop, int width, int height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float cx = w * crop.centreX;
  const float cy = h * crop.centreY;
  const float hw = crop.width * 0.5f * w;
  const float hh = crop.height * 0.5f * h;
  const float x0 = std::clamp(cx - hw, 0.0f, w);
  const float x1 = std::clamp(cx + hw, 0.0f, w);
  const float y0 = std::clamp(cy - hh, 0.0f, h);
  const float y1 = std::clamp(cy + hh, 0.0f, h);
  // The size is truncated from the unrounded edges: 1.5 to 4.25 gives x 1 and width 2.
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}
