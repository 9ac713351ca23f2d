#pragma once

#include <string>

#include "platform/base/cropframe.h"
#include "platform/base/orientation.h"
#include "platform/params/exportoptions.h"

// The output type of a target path by its extension: "image/tiff" for .tif and .tiff, "image/png" for
// .png, "image/jpeg" for every other name.
std::string outputTypeForTarget(const std::string &targetPathUtf8);

// The crop rectangle in pixels of the image after the frame's quarter turns, for an image of width x
// height before the turn. Not yet clamped.
RectF cropRectangle(const CropFrame &crop, int width, int height);

// The rectangle limited to whole pixels inside a width x height image, at least one pixel wide and high,
// so the writer never reads past a row.
void clampCropRectangle(RectF &rect, int width, int height);

// The JPEG quality and target size of a save.
struct OutputSize {
  float quality = 0.93f;
  bool resize = false;
  float width = 0.0f;
  float height = 0.0f;
};

// Quality: the options' value when it lies in 0.1..1.0, else 0.93 (0.85 and 0.8 for the side limits
// 2048 and 1024). Size: with resize set, modes 0..3 limit the pixel count to 10, 5, 2 and 1 million and
// modes 4 and 5 the longer side to 2048 and 1024; new sizes are truncated to whole pixels.
OutputSize outputSize(const ExportOptions *options, float cropWidth, float cropHeight);
