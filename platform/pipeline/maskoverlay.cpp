/*
 * Turns a rendered layer mask into a translucent one-colour picture for display over a view. It
 * runs the first two stages of the mask renderer and colours the resulting canvas directly,
 * without fitting it to a picture size. The size goes into the rasters as given, so callers should
 * limit it with clampOverlaySize() first.
 */
#include "platform/pipeline/maskoverlay.h"

#include <algorithm>
#include <new>

#include "platform/base/orientation.h"
#include "platform/pipeline/layermaskrenderer.h"

int clampOverlaySize(int size) {
  return std::clamp(size, 64, 1024);
}

float overlayMaskAspect(const CropFrame &frame, float aspect) {
  const CropFrame crop = sanitizedCrop(frame);
  float t = crop.width / crop.height * aspect;
  if (quarterTurns(crop) % 2 == 1)
    t = 1.0f / t;
  return t;
}

bool renderMaskOverlay(const LayerMask &mask, float maskAspect, const CropFrame &crop, int size, int flag,
                       bool secondColour, ImageDescriptor &out) {
  const float aspect = sanitizedAspect(maskAspect);
  const LayerMask safe = sanitizedMask(mask);
  const MaskShape shape = renderMaskShape(safe, aspect, size);
  const MaskRaster canvas = placeMask(safe, shape, aspect, &crop, size, flag);
  if (canvas.width <= 0 || canvas.height <= 0)
    return false;
  const bool inverted = maskBlendsInverted(safe);
  const std::size_t count = static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height);
  std::uint8_t *block = new (std::nothrow) std::uint8_t[count * 4];
  if (block == nullptr)
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    const int v = canvas.pixels[i];
    // Inverted masks are flipped here, as the blend would do. Halving caps the alpha at 127.
    const auto intensity = static_cast<std::uint8_t>((inverted ? 255 - v : v) / 2);
    std::uint8_t *pixel = block + i * 4;
    pixel[0] = secondColour ? intensity : 0;
    pixel[1] = 0;
    pixel[2] = secondColour ? 0 : intensity;
    pixel[3] = intensity;
  }
  out = ImageDescriptor{};
  out.depth = 0;
  out.width = canvas.width;
  out.height = canvas.height;
  out.stride = 4 * canvas.width;
  out.pixelStep = 4;
  out.hasAlpha = true;
  out.swapRB = false;
  // The channels point into one interleaved block, so channels[0] is the pointer to release with
  // delete[].
  for (int channel = 0; channel < 3; ++channel)
    out.channels[channel] = block + channel;
  return true;
}
