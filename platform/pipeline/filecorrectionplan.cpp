/*
 * Plans how a corrected picture is saved, without touching pixels: file type, crop rectangle,
 * output size and JPEG quality. cropRectangle may give a rectangle that reaches outside the
 * picture, so clampCropRectangle has to follow it before the rectangle is used for reading pixels;
 * the clamped size then feeds outputSize. The functions share no state.
 */
#include "platform/pipeline/filecorrectionplan.h"

#include <algorithm>
#include <cmath>

#include "platform/io/imagereader.h"

std::string outputTypeForTarget(const std::string &targetPathUtf8) {
  const std::string extension = imageFileExtension(targetPathUtf8);
  if (extension == ".tif" || extension == ".tiff")
    return "image/tiff";
  if (extension == ".png")
    return "image/png";
  return "image/jpeg";
}

RectF cropRectangle(const CropFrame &crop, int width, int height) {
  const int turns = quarterTurns(crop) % 4;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  RectF rect;
  rect.width = crop.width * w;
  rect.height = crop.height * h;
  if (turns % 2 == 1)
    std::swap(rect.width, rect.height);
  // The offset of the crop centre from the picture centre is turned with the picture. For 400 x
  // 300, one turn, centre (0.75, 0.5) and size 0.5 x 0.5, the offset (100, 0) becomes (0, 100) and
  // the size 150 x 200, which puts the corner at (75, 200) in the 300 x 400 result.
  float dx = (crop.centreX - 0.5f) * w;
  float dy = (crop.centreY - 0.5f) * h;
  if (turns == 1) {
    const float x = dx;
    dx = -dy;
    dy = x;
  } else if (turns == 2) {
    dx = -dx;
    dy = -dy;
  } else if (turns == 3) {
    const float x = dx;
    dx = dy;
    dy = -x;
  }
  const float turnedWidth = turns % 2 == 1 ? h : w;
  const float turnedHeight = turns % 2 == 1 ? w : h;
  rect.x = turnedWidth / 2.0f + dx - rect.width / 2.0f;
  rect.y = turnedHeight / 2.0f + dy - rect.height / 2.0f;
  return rect;
}

void clampCropRectangle(RectF &rect, int width, int height) {
  // NaN and infinity become 0 first, since converting them to int is undefined.
  const auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
  // The corner stops one pixel short of the edge, so at least one column and row remain for the
  // size limits below.
  int x = static_cast<int>(std::clamp(finite(rect.x), 0.0f, static_cast<float>(std::max(0, width - 1))));
  int y = static_cast<int>(std::clamp(finite(rect.y), 0.0f, static_cast<float>(std::max(0, height - 1))));
  const float w = std::clamp(finite(rect.width), 1.0f, static_cast<float>(std::max(1, width - x)));
  const float h = std::clamp(finite(rect.height), 1.0f, static_cast<float>(std::max(1, height - y)));
  rect.x = static_cast<float>(x);
  rect.y = static_cast<float>(y);
  rect.width = static_cast<float>(static_cast<int>(w));
  rect.height = static_cast<float>(static_cast<int>(h));
}

OutputSize outputSize(const ExportOptions *options, float cropWidth, float cropHeight) {
  OutputSize size;
  const bool qualityGiven = options != nullptr && options->quality >= 0.1f && options->quality <= 1.0f;
  if (qualityGiven)
    size.quality = options->quality;
  if (options == nullptr || !options->resize || cropWidth <= 0.0f || cropHeight <= 0.0f)
    return size;
  const float aspect = cropWidth / cropHeight;
  static const double pixelLimits[4] = {10000000.0, 5000000.0, 2000000.0, 1000000.0};
  const int mode = options->sizeMode;
  if (mode >= 0 && mode <= 3) {
    const double limit = pixelLimits[mode];
    if (static_cast<double>(cropWidth) * static_cast<double>(cropHeight) > limit) {
      // For 6000 x 4000 and 10 million pixels the aspect is 1.5 and the height 2581.98, which
      // gives 3872 x 2581. Truncating both keeps the product under the limit.
      const float newHeight = static_cast<float>(std::sqrt(limit / aspect));
      size.resize = true;
      size.height = std::trunc(newHeight);
      size.width = std::trunc(newHeight * aspect);
    }
  } else if (mode == 4 || mode == 5) {
    const float side = mode == 4 ? 2048.0f : 1024.0f;
    // The mode's own quality applies even when the picture is already small enough and keeps its
    // size.
    if (!qualityGiven)
      size.quality = mode == 4 ? 0.85f : 0.8f;
    if (aspect > 1.0f && cropWidth > side) {
      size.resize = true;
      size.width = side;
      size.height = std::trunc(side / aspect);
    } else if (aspect <= 1.0f && cropHeight > side) {
      size.resize = true;
      size.height = side;
      size.width = std::trunc(side * aspect);
    }
  }
  return size;
}
