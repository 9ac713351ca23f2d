#pragma once

struct ImageBuffer;

// Resizes an 8-bit 3-channel image by area averaging: each target pixel is the mean of the source
// area it covers, weighted by coverage. Meant for shrinking (previews); `target` is allocated anew.
bool resizeAreaAverage(const ImageBuffer &source, int width, int height, ImageBuffer &target);

// The preview size of an image fitted into maxSide x maxSide keeping its aspect (integer part of the
// scaled side, at least 1); the image's own size when it already fits.
void previewSize(int width, int height, int maxSide, int &previewWidth, int &previewHeight);

// The preview of an image fitted into maxSide x maxSide (previewSize) by area averaging.
bool makePreview(const ImageBuffer &source, int maxSide, ImageBuffer &target);
