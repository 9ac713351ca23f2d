#include "faceengine/engine/facenetworksearch.h"

#include <algorithm>
#include <cmath>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"
#include "faceengine/network/tinyfacenetwork.h"

namespace {

// The network's side: the 320-pixel working image a little enlarged, so that faces of 24 pixels there
// meet the smallest anchor's cells.
constexpr std::int32_t NetworkSide = 416;
// Boxes at or above this network score become faces.
constexpr float MinScore = 0.5f;
constexpr std::int32_t MaxBoxes = 64;

std::uint8_t clampByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

} // namespace

std::int32_t FaceEngine_NetworkFaceSearch(FaceAllocator *allocator, const std::uint8_t *working,
                                          std::int32_t width, std::int32_t height, std::int32_t *boxes,
                                          std::int32_t capacity) {
  if (!allocator || !working || width < 2 || height < 2 || !boxes || capacity <= 0)
    return FaceStatus_BadArgument;
  const std::size_t inputFloats = std::size_t(NetworkSide) * NetworkSide * 3;
  const std::size_t bytes = inputFloats * sizeof(float) + TinyFaceNetwork_ScratchBytes(NetworkSide);
  auto *memory = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, static_cast<std::uint32_t>(bytes)));
  if (!memory)
    return FaceStatus_OutOfMemory;
  float *input = reinterpret_cast<float *>(memory);
  std::fill(input, input + inputFloats, 0.0f);
  // The picture at the top left of the square, the rest black, as the network was trained.
  const float f = float(NetworkSide) / float(std::max(width, height));
  const std::int32_t w = std::min(NetworkSide, std::int32_t(std::lround(width * f)));
  const std::int32_t h = std::min(NetworkSide, std::int32_t(std::lround(height * f)));
  const std::uint8_t *chroma = working + std::size_t(width) * height;
  for (std::int32_t y = 0; y < h; ++y) {
    const float sy = std::min(float(height - 1), (float(y) + 0.5f) / f - 0.5f);
    const std::int32_t y0 = std::max(0, std::int32_t(sy)), y1 = std::min(height - 1, y0 + 1);
    const float fy = std::max(0.0f, sy - float(y0));
    for (std::int32_t x = 0; x < w; ++x) {
      const float sx = std::min(float(width - 1), (float(x) + 0.5f) / f - 0.5f);
      const std::int32_t x0 = std::max(0, std::int32_t(sx)), x1 = std::min(width - 1, x0 + 1);
      const float fx = std::max(0.0f, sx - float(x0));
      const std::uint8_t *r0 = working + std::size_t(y0) * width, *r1 = working + std::size_t(y1) * width;
      const float luma = (r0[x0] * (1 - fx) + r0[x1] * fx) * (1 - fy) + (r1[x0] * (1 - fx) + r1[x1] * fx) * fy;
      const std::uint8_t *pair = chroma + std::size_t(std::min(y0 / 2, height / 2 - 1)) * width +
                                 std::size_t(std::min(x0 / 2, width / 2 - 1)) * 2;
      const float cb = float(pair[0]) - 128.0f, cr = float(pair[1]) - 128.0f;
      float *rgb = input + (std::size_t(y) * NetworkSide + x) * 3;
      rgb[0] = clampByte(luma + 1.402f * cr);
      rgb[1] = clampByte(luma - 0.344136f * cb - 0.714136f * cr);
      rgb[2] = clampByte(luma + 1.772f * cb);
    }
  }
  TinyFaceBox found[MaxBoxes];
  const std::int32_t n =
      TinyFaceNetwork_Run(input, NetworkSide, MinScore, memory + inputFloats * sizeof(float), found, MaxBoxes);
  Beauty_Free(allocator, memory);
  if (n < 0)
    return FaceStatus_Failed;
  const std::int32_t kept = std::min(n, capacity);
  for (std::int32_t i = 0; i < kept; ++i) {
    std::int32_t *b = boxes + 5 * i;
    b[0] = std::int32_t(std::lround(found[i].x / f));
    b[1] = std::int32_t(std::lround(found[i].y / f));
    b[2] = std::int32_t(std::lround(found[i].width / f));
    b[3] = std::int32_t(std::lround(found[i].height / f));
    b[4] = std::int32_t(std::lround(found[i].score * 1000.0f));
  }
  return kept;
}
