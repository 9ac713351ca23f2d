/*
 * Draws a layer's mask as one byte per pixel in three stages. The shape is first drawn in a square
 * raster, shrunk if it would not fit with a margin; then it is placed, turned and scaled on a
 * canvas of the picture's aspect; last, the canvas is stretched into the crop rectangle of the
 * final mask. The shrink factor travels with the shape raster, so placing must use the shape made
 * from the same mask and aspect. Each stage limits the geometry it uses itself, and nothing is
 * kept between calls.
 */
#include "platform/pipeline/layermaskrenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinExtent = 1.0f / 1024.0f;
constexpr float kMaxExtent = 16.0f;
constexpr float kMaxAspect = 16.0f;

// Has to run before any clamp, because every comparison with a NaN is false and std::clamp would
// hand the NaN on.
float finiteOr(float value, float fallback) {
  return std::isfinite(value) ? value : fallback;
}

// Drops the fraction towards zero, so 127.5 gives 127 and -0.7 gives 0. The value must fit an int,
// or the cast is undefined.
int truncated(double value) {
  return static_cast<int>(value);
}

// Sub-samples per shape pixel and axis: the stretched rasters of ellipses and rounded rectangles are
// evaluated directly at the shape's size instead of being drawn large and shrunk.
constexpr int kSubSamples = 2;

// Averages four samples of value() per shape pixel. The coordinates passed to value() have raster
// pixel centres at whole numbers, hence the - 0.5: with a raster twice as wide as the shape, pixel
// 0 samples rx = 0.25 * 2 - 0.5 = 0 and 0.75 * 2 - 0.5 = 1, exactly the two raster columns it
// covers. Bands may run on several threads at once, so value() must not change shared state.
template <typename Value>
void evaluateStretched(MaskRaster &shape, double rasterWidth, double rasterHeight, const Value &value) {
  const int size = shape.width;
  const double sx = rasterWidth / size;
  const double sy = rasterHeight / shape.height;
  // The factor 8 makes a pixel count for more work than a plain one, as it costs four evaluations;
  // a 1024 x 1024 shape then asks for the full eight bands.
  inRowBands(shape.height, static_cast<long long>(size) * shape.height * 8, [&](int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
      for (int x = 0; x < size; ++x) {
        double sum = 0.0;
        for (int j = 0; j < kSubSamples; ++j) {
          const double ry = (y + (j + 0.5) / kSubSamples) * sy - 0.5;
          for (int i = 0; i < kSubSamples; ++i) {
            const double rx = (x + (i + 0.5) / kSubSamples) * sx - 0.5;
            sum += value(rx, ry);
          }
        }
        shape.at(x, y) =
            static_cast<std::uint8_t>(std::clamp(sum / (kSubSamples * kSubSamples) + 0.5, 0.0, 255.0));
      }
    }
  });
}

// Rises from 0 at distance iota to 255 at rho: with rho 100 and iota 50, t = 75 gives 255 - 25 *
// 255 / 50 = 127.5, cut to 127. When both are equal the first two tests catch every t, so the
// division never sees zero.
double ramp(double t, double rho, double iota) {
  if (t >= rho) {
    return 255.0;
  }
  if (t <= iota) {
    return 0.0;
  }
  return std::trunc(255.0 - (rho - t) * 255.0 / (rho - iota));
}

// Evaluates a circle in a raster stretched along one axis, which becomes the ellipse when squeezed
// back to the square. Width 0.5 and height 0.25 at size 1024 give 2048 rows, 1024 columns and a
// radius of 256; halving the rows leaves a vertical radius of 128, which is 0.25 * 1024 / 2.
void ellipseShape(MaskRaster &shape, const LayerMask &m, int size) {
  double rows = 0, columns = 0, rho = 0;
  if (m.width > m.height) {
    rows = std::floor(m.width * size / m.height);
    columns = size;
    rho = static_cast<float>(size * m.width * 0.5);
  } else {
    rows = size;
    columns = std::floor(m.height * size / m.width);
    rho = static_cast<float>(size * m.height * 0.5);
  }
  const double iota = static_cast<float>((1.0 - m.feather) * rho);
  const double ci = std::floor(rows / 2);
  const double cj = std::floor(columns / 2);
  evaluateStretched(shape, columns, rows, [&](double j, double i) {
    // Samples in the raster's last column count as outside, whatever the radius is.
    if (j >= columns - 1.5) {
      return 255.0;
    }
    const double d = std::sqrt((i - ci) * (i - ci) + (j - cj) * (j - cj));
    return ramp(d, rho, iota);
  });
}

// Rows above start keep the 255 the raster was filled with; from there the value falls to 0 over
// fade rows. Height 0.25 and feather 0.25 at size 1024 give start 256 and fade 256, so row 384
// holds 127 and rows from 512 on hold 0.
void topGradient(MaskRaster &shape, const LayerMask &m, int size) {
  const int start = std::clamp(truncated((0.5 - m.height) * size), 0, size - 1);
  int fade = std::max(0, truncated(size * static_cast<double>(m.feather)));
  // Shortens the fade so that it ends by the raster's last row.
  if (start + fade > size - 1) {
    fade = size - start - 1;
  }
  for (int row = start; row < size; ++row) {
    // With a fade of 0 the condition is never true, so there is no division by zero.
    const std::uint8_t value =
        row < start + fade ? static_cast<std::uint8_t>(truncated(255.0 - (row - start) * 255.0 / fade)) : 0;
    for (int column = 0; column < size - 1; ++column) {
      shape.at(column, row) = value;
    }
  }
}

void bottomGradient(MaskRaster &shape, const LayerMask &m, int size) {
  const int end = std::clamp(truncated((m.height + 0.5) * size), 0, size - 1);
  // The fade is no longer than the rows above end, so it starts at row 0 at the earliest. With end
  // 768 and fade 256, row 512 is 0, row 640 is 127 and row 767 is 254; rows from end on keep the
  // 255 of the fill.
  const int fade = std::min(end, std::max(0, truncated(size * static_cast<double>(m.feather))));
  for (int row = 0; row < end; ++row) {
    const std::uint8_t value =
        row < end - fade ? 0 : static_cast<std::uint8_t>(truncated((row - end + fade) * 255.0 / fade));
    for (int column = 0; column < size; ++column) {
      shape.at(column, row) = value;
    }
  }
}

// Works in a raster of the picture's aspect, so that the corner arcs are still circular once the
// square shape is stretched over the canvas. An aspect of 2 at size 1024 gives 2048 x 1024.
void roundedRectangleShape(MaskRaster &shape, const LayerMask &m, float aspect, int size) {
  const double c = aspect > 1.0f ? truncated(size * static_cast<double>(aspect)) : size;
  const double d = aspect > 1.0f ? size : truncated(size / static_cast<double>(aspect));
  const double left = truncated((0.5 - m.width / 2.0) * c);
  const double right = truncated((0.5 + m.width / 2.0) * c);
  const double top = truncated((0.5 - m.height / 2.0) * d);
  const double bottom = truncated((0.5 + m.height / 2.0) * d);
  const double rho = c * m.radius;
  // The fade reaches at most to the middle of the shorter side, so fades from opposite sides don't
  // overlap. An edge of 0 makes the comparisons below fail, which also keeps the divisions by edge
  // from running.
  const double edge = std::min({std::floor((right - left) / 2), std::floor((bottom - top) / 2),
                                static_cast<double>(truncated(c * static_cast<double>(m.feather)))});
  const double iota = rho - edge;
  evaluateStretched(shape, c, d, [&](double x, double y) {
    if (x < left || x >= right || y < top || y >= bottom) {
      return 255.0;
    }
    // In the rows of the corners the value depends on the distance to the nearest arc centre, or
    // between the corners on the distance to the top or bottom side. With top 100 and rho 40 the
    // upper arc centres lie at y = 140.
    if (y < top + rho || y >= bottom - rho) {
      const double cy = y < top + rho ? top + rho : bottom - rho;
      if (x < left + rho) {
        return ramp(std::hypot(x - (left + rho), y - cy), rho, iota);
      }
      if (x >= right - rho) {
        return ramp(std::hypot(x - (right - rho), y - cy), rho, iota);
      }
      const double inside = y < top + rho ? y - top : bottom - y;
      return inside < edge ? std::trunc(255.0 - inside * 255.0 / edge) : 0.0;
    }
    if (x < left + edge) {
      return std::trunc(255.0 - (x - left) * 255.0 / edge);
    }
    if (x > right - edge) {
      return std::trunc((x - right + edge) * 255.0 / edge);
    }
    return 0.0;
  });
}

} // namespace

// Leaves type and invert as they are. Sanitizing twice changes nothing more, so callers may pass a
// mask that is already limited. The angle keeps its sign: -370 becomes -10.
LayerMask sanitizedMask(const LayerMask &mask) {
  LayerMask m = mask;
  m.centerX = std::clamp(finiteOr(m.centerX, 0.5f), -2.0f, 3.0f);
  m.centerY = std::clamp(finiteOr(m.centerY, 0.5f), -2.0f, 3.0f);
  m.width = std::clamp(finiteOr(m.width, 0.5f), kMinExtent, kMaxExtent);
  m.height = std::clamp(finiteOr(m.height, 0.5f), kMinExtent, kMaxExtent);
  m.radius = std::clamp(finiteOr(m.radius, 0.0f), 0.0f, 1.0f);
  m.feather = std::clamp(finiteOr(m.feather, 0.0f), 0.0f, 1.0f);
  m.angle = std::fmod(finiteOr(m.angle, 0.0f), 360.0f);
  m.transparency = std::clamp(finiteOr(m.transparency, 0.0f), 0.0f, 1.0f);
  return m;
}

float sanitizedAspect(float aspect) {
  if (!std::isfinite(aspect) || aspect <= 0.0f) {
    return 1.0f;
  }
  return std::clamp(aspect, 1.0f / kMaxAspect, kMaxAspect);
}

CropFrame sanitizedCrop(const CropFrame &crop) {
  CropFrame c = crop;
  // The angle is only made finite here; quarterTurns() brings it into one turn itself.
  c.rotation = finiteOr(c.rotation, 0.0f);
  c.centreX = std::clamp(finiteOr(c.centreX, 0.5f), -2.0f, 3.0f);
  c.centreY = std::clamp(finiteOr(c.centreY, 0.5f), -2.0f, 3.0f);
  c.width = finiteOr(c.width, 1.0f) > 0.0f ? std::clamp(c.width, 1.0f / 4096.0f, 16.0f) : 1.0f;
  c.height = finiteOr(c.height, 1.0f) > 0.0f ? std::clamp(c.height, 1.0f / 4096.0f, 16.0f) : 1.0f;
  return c;
}

// Transparency and the overlay's colouring both ask here, so that they agree on which end of the
// value range means no effect.
bool maskBlendsInverted(const LayerMask &mask) {
  return mask.type == 2 ? !mask.invert : mask.invert;
}

// Counts whole quarters and drops the rest: 135 gives 1, 450 gives 1 and -90 gives 3.
int quarterTurns(float degrees) {
  double a = std::isfinite(degrees) ? degrees : 0.0;
  a = std::fmod(a, 360.0);
  if (a < 0.0) {
    a += 360.0;
  }
  return truncated(a / 90.0);
}

MaskShape renderMaskShape(const LayerMask &source, float aspect, int size) {
  const LayerMask mask = sanitizedMask(source);
  const float r = sanitizedAspect(aspect);
  LayerMask m = mask;
  // For types 2 and 5 the larger extent decides how much to shrink, for the others the picture's
  // longer side relative to its shorter one. The factor 1.5 adds the margin: an ellipse of width 1
  // gets q = 1.5 and is drawn about 683 of 1024 pixels wide. Width 0.5 gives 0.75, which needs no
  // shrinking.
  const float f =
      (mask.type == 2 || mask.type == 5) ? std::max(mask.width, mask.height) : (r > 1.0f ? r : 1.0f / r);
  float q = static_cast<float>(f * 1.5);
  // Radius and feather shrink along with the extents, since placeMask() enlarges the whole shape
  // by q again.
  if (q > 1.0f) {
    m.width /= q;
    m.height /= q;
    m.radius /= q;
    m.feather /= q;
  } else {
    q = 1.0f;
  }
  MaskShape shape;
  shape.scale = q;
  // The gradients rely on this fill for the rows they skip, and types without a case below stay at
  // 255 throughout.
  shape.raster = MaskRaster(size, size, 255);
  switch (mask.type) {
  case 2:
    ellipseShape(shape.raster, m, size);
    break;
  case 3:
    topGradient(shape.raster, m, size);
    break;
  case 4:
    bottomGradient(shape.raster, m, size);
    break;
  case 5:
    roundedRectangleShape(shape.raster, m, r, size);
    break;
  default:
    break;
  }
  // At transparency 0.5 a value of 200 becomes 100, or 255 - 55 * 0.5 = 227 for a mask that blends
  // inverted.
  const double o = std::max(0.0, 1.0 - mask.transparency);
  if (o < 1.0) {
    // Transparency weakens the layer's effect: towards 255 for a mask the blend inverts, towards 0
    // otherwise, so a fully transparent layer has no effect whichever way it is inverted.
    const bool inverted = maskBlendsInverted(mask);
    for (std::uint8_t &v : shape.raster.pixels) {
      v = static_cast<std::uint8_t>(inverted ? truncated(255.0 - (255.0 - v) * o) : truncated(v * o));
    }
  }
  return shape;
}

MaskRaster placeMask(const LayerMask &source, const MaskShape &shape, float aspect, const CropFrame *crop,
                     int size, int interpolation) {
  const LayerMask mask = sanitizedMask(source);
  const float r = sanitizedAspect(aspect);
  // The shorter side of the canvas is size: aspect 1.5 at size 1024 gives 1536 x 1024, aspect 0.5
  // gives 1024 x 2048.
  const int w = r > 1.0f ? truncated(size * static_cast<double>(r)) : size;
  const int h = r > 1.0f ? size : truncated(size / static_cast<double>(r));
  MaskRaster canvas(w, h, mask.type == 4 ? 0 : 255);
  const bool graduated = mask.type == 3 || mask.type == 4;
  // A gradient is laid over a strip four canvas widths wide that starts an eighth of a width to
  // the left, so that it reaches past the canvas sides when turned.
  const double rectX = graduated ? -std::floor(w / 8.0) : 0.0;
  const double rectWidth = graduated ? 4.0 * w : w;
  const double sx = rectWidth / shape.raster.width;
  const double sy = static_cast<double>(h) / shape.raster.height;
  // The steps apply in the order written. The raster is first stretched to canvas pixels, so that
  // turning doesn't skew it, and the canvas centre is moved to the origin so that turn and scale
  // work around it. The mask's own offset comes last: on a 1536 x 1024 canvas, centerX 0.75 moves
  // it 384 pixels right and centerY 0.75 moves it 256 up.
  const AffineMap toCanvas =
      AffineMap::scale(sx, sy)
          .then(AffineMap::translate(rectX, 0.0))
          .then(AffineMap::translate(-w / 2.0, -h / 2.0))
          .then(AffineMap::rotate(mask.angle))
          .then(AffineMap::scale(shape.scale, shape.scale))
          .then(AffineMap::translate(w / 2.0, h / 2.0))
          .then(AffineMap::translate((mask.centerX - 0.5) * w, (0.5 - mask.centerY) * h));
  drawRaster(canvas, shape.raster, toCanvas, interpolation);
  if (crop == nullptr) {
    return canvas;
  }
  const CropFrame frame = sanitizedCrop(*crop);
  const int turns = quarterTurns(frame.rotation);
  if (!frame.flipH && !frame.flipV && turns == 0) {
    return canvas;
  }
  const bool swap = turns % 2 == 1;
  const int w2 = swap ? h : w;
  const int h2 = swap ? w : h;
  // The canvas is drawn as the photo is shown, turned and mirrored; the picture is the photo before
  // that. Mirrors are their own inverse, but a turn must go back the other way, or a mask drawn at the
  // top of a photo shown turned by a quarter would land at its bottom.
  const int back = (4 - turns) % 4;
  // Quarter turns and mirrors map pixels onto pixels, so the second canvas is an exact rearrangement.
  MaskRaster turned(w2, h2, 255);
  // For a photo shown with one quarter turn back is 3, so a 1536 x 1024 canvas becomes 1024 x
  // 1536, and its pixel (0, 0) lands at (0, 1535).
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int tx = x, ty = y;
      switch (back) {
      case 1:
        tx = w2 - 1 - y, ty = x;
        break;
      case 2:
        tx = w2 - 1 - x, ty = h2 - 1 - y;
        break;
      case 3:
        tx = y, ty = h2 - 1 - x;
        break;
      default:
        break;
      }
      // The mirrors act on the axes after the turn; mirroring before an odd turn would flip the
      // other axis.
      if (frame.flipV) {
        ty = h2 - 1 - ty;
      }
      if (frame.flipH) {
        tx = w2 - 1 - tx;
      }
      turned.at(tx, ty) = canvas.at(x, y);
    }
  }
  return turned;
}

MaskRaster fitMask(int width, int height, const CropFrame *crop, const LayerMask &mask,
                   const MaskRaster &canvas) {
  MaskRaster result(width, height, 0);
  const int interpolation = mask.type == 1 ? MaskInterpolation::Nearest : MaskInterpolation::Bicubic;
  if (crop == nullptr) {
    stretchRaster(result, canvas, 0.0, 0.0, width, height, interpolation);
    return result;
  }
  const CropFrame frame = sanitizedCrop(*crop);
  // A mirrored frame has its centre on the opposite side. For a width of 4000, a frame width of
  // 0.5 and centreX 0.25, the rectangle spans columns 0 to 2000, or 2000 to 4000 with flipH.
  const double cx = frame.flipH ? 1.0 - frame.centreX : frame.centreX;
  const double cy = frame.flipV ? 1.0 - frame.centreY : frame.centreY;
  const double w = frame.width * static_cast<double>(width);
  const double h = frame.height * static_cast<double>(height);
  stretchRaster(result, canvas, cx * width - w / 2.0, cy * height - h / 2.0, w, h, interpolation);
  return result;
}

MaskRaster renderLayerMask(const LayerMask &mask, float aspect, const CropFrame &crop, int width,
                           int height) {
  // Checked before the stages run, so an empty target costs no drawing and returns a raster
  // without pixels.
  if (width <= 0 || height <= 0) {
    return MaskRaster();
  }
  const MaskShape shape = renderMaskShape(mask, aspect, kMaskShapeSize);
  const MaskRaster canvas = placeMask(mask, shape, aspect, &crop, kMaskShapeSize, MaskInterpolation::Bicubic);
  return fitMask(width, height, &crop, mask, canvas);
}
