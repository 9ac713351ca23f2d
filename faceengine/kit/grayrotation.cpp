/*
 * Turns an 8-bit buffer by working backwards: every target pixel is rotated back into the source
 * and takes the byte at the rounded position, so the turned picture has no holes. The angle
 * becomes one table index, and its Q16 cosine and sine first give the bounding size and then drive
 * the sampling loop. The outputs are filled in only after the last step that can fail.
 */
#include "faceengine/kit/grayrotation.h"

#include <cstring>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"

FaceEngineStatus Beauty_RotateGrayBuffer(FaceAllocator *allocator, const std::uint8_t *data,
                                         std::int32_t width, std::int32_t height, std::int32_t angle,
                                         std::uint8_t **outData, std::int32_t *outWidth,
                                         std::int32_t *outHeight) {
  if (!outData || !outWidth || !outHeight)
    return FaceStatus_BadArgument;
  *outData = nullptr;
  *outWidth = 0;
  *outHeight = 0;
  if (!allocator || !data || width < 1 || height < 1)
    return FaceStatus_BadArgument;

  int k = Beauty_FiveDegreeIndex(angle);
  std::int64_t c = Beauty_CosQ16[k];
  std::int64_t s = Beauty_SinQ16[k];
  std::int64_t absC = c < 0 ? -c : c;
  std::int64_t absS = s < 0 ? -s : s;
  // Absolute values make the box the same for either turning direction. A quarter turn of 4 x 2
  // gives 2 x 4.
  std::int64_t newWidth = Beauty_RoundShift(width * absC + height * absS, 16);
  std::int64_t newHeight = Beauty_RoundShift(height * absC + width * absS, 16);
  if (newWidth <= 0 || newHeight <= 0 || newWidth > INT32_MAX || newHeight > INT32_MAX)
    return FaceStatus_OutOfMemory;
  std::uint32_t size = Beauty_AllocSize(std::uint64_t(newWidth), std::uint64_t(newHeight));
  auto *out = size ? static_cast<std::uint8_t *>(Beauty_Alloc(allocator, size)) : nullptr;
  if (!out)
    return FaceStatus_OutOfMemory;
  std::memset(out, 0, size);

  std::int64_t halfW = newWidth / 2;
  std::int64_t halfH = newHeight / 2;
  for (std::int64_t i = 0; i < newHeight; ++i) {
    for (std::int64_t j = 0; j < newWidth; ++j) {
      std::int64_t dj = j - halfW;
      std::int64_t di = i - halfH;
      std::int64_t column = width / 2 + Beauty_RoundShift(dj * c + di * s, 16);
      std::int64_t row = height / 2 + Beauty_RoundShift(di * c - dj * s, 16);
      // The box corners map outside the source and keep the zero set by memset.
      if (column >= 0 && column < width && row >= 0 && row < height)
        out[i * newWidth + j] = data[row * width + column];
    }
  }
  *outData = out;
  *outWidth = std::int32_t(newWidth);
  *outHeight = std::int32_t(newHeight);
  return FaceStatus_Ok;
}
