/*
 * Answers thumbnail and histogram requests with made-up data, so view tests need no real image
 * files. Each answer or failure is set by the test beforehand.
 */
#include "tests/views/browsingfixture.h"

#include <cstring>

#include "platform/base/imagedescriptor.h"

int FakeThumbnailPlatform::loadThumbnail(const char *path, int side, ImageDescriptor *out, int *orientation,
                                         void *) {
  ++m_log->reads;
  {
    // The set needs the lock because jobs on several pool threads may log at once; the atomic
    // counter does not.
    QMutexLocker locker(&m_log->mutex);
    m_log->paths.insert(QString::fromUtf8(path));
  }
  if (m_log->fail)
    return -1;
  const int width = side;
  const int height = side * 3 / 4;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  auto *block = new std::uint8_t[bytes];
  std::memset(block, m_log->grey, bytes);
  // The fill also wrote grey into every fourth byte, the alpha, which must be 255 for an opaque
  // picture.
  for (std::size_t i = 3; i < bytes; i += 4)
    block[i] = 255;
  *out = ImageDescriptor();
  out->width = width;
  out->height = height;
  out->stride = width * 4;
  out->pixelStep = 4;
  out->hasAlpha = true;
  for (int c = 0; c < 3; ++c)
    out->channels[c] = block + c;
  *orientation = 1;
  return 0;
}

int FakeHistogramPlatform::getHistograms(std::uint8_t out[4][256], const CropFrame *, bool, int) {
  // A failure leaves the caller's bins untouched.
  if (result == 0)
    std::memcpy(out, bins, sizeof bins);
  return result;
}
