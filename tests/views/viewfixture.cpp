/*
 * Builds photos for the view tests without a real engine. The fake platform keeps four buffers
 * painted by colour functions, and makeViewImage joins it to an image whose sizes, flags, model
 * and status look as if everything had been computed. Mask renders take their colour, wait at a
 * gate and only then count as done, so a test can hold them in flight. waitUntil runs the event
 * loop until such work has shown its effect.
 */
#include "tests/views/viewfixture.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "document/imagemodel.h"
#include "document/qvtlplatform.h"
#include "platform/base/imagedescriptor.h"

void FakeViewPlatform::fill(int slot, int width, int height, const Colour &colour) {
  ImageBuffer &buffer = images[slot];
  buffer.allocateImage(width, height, 8, 3);
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = buffer.row(y);
    for (int x = 0; x < width; ++x) {
      const QRgb rgb = colour(x, y);
      // Three bytes per pixel, stored blue, green, red.
      row[x * 3] = static_cast<std::uint8_t>(qBlue(rgb));
      row[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(rgb));
      row[x * 3 + 2] = static_cast<std::uint8_t>(qRed(rgb));
    }
  }
}

int FakeViewPlatform::getImage(ImageDescriptor *out, bool original, bool fullRes) {
  ImageBuffer &buffer = images[slotOf(original, fullRes)];
  *out = ImageDescriptor();
  // An empty slot is no error here: the result is 0 with a blank descriptor, while copyImage
  // answers -1.
  if (!buffer.hasPixels())
    return 0;
  *out = describeImage(buffer);
  return 0;
}

int FakeViewPlatform::copyImage(bool original, bool fullRes, ImageBuffer &out) {
  const ImageBuffer &buffer = images[slotOf(original, fullRes)];
  if (!buffer.hasPixels())
    return -1;
  out = buffer.clone();
  return 0;
}

int FakeViewPlatform::getMaskOverlays(ImageDescriptor *first, ImageDescriptor *second, const EngineView *,
                                      int, int, float aspect, int size, int) {
  // The colour is taken when the job starts, before it waits.
  const int red = maskRed;
  // Start number 0 takes gate 0, and 1, 2 and later ones take gate 1. The atomic increment gives
  // concurrent renders different numbers.
  QSemaphore *gate = maskGates[std::min(maskStarted++, 1)];
  if (gate != nullptr)
    gate->acquire();
  ++maskCalls;
  const int width = size;
  // At least one row: size 300 at aspect 1.5 gives 200, and size 100 at aspect 400 gives 1 instead
  // of 0.
  const int height = std::max(1, static_cast<int>(size / aspect));
  for (ImageDescriptor *out : {first, second}) {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // The block passes to the receiver. releaseImage frees it through channels[0], which must
    // therefore point at its start.
    auto *block = new std::uint8_t[bytes];
    auto *pixels = reinterpret_cast<std::uint32_t *>(block);
    // Half opaque with the colour already multiplied by the alpha: red 255 gives 0x807F0000. The
    // second overlay is a fixed blue.
    const std::uint32_t colour =
        out == first ? (0x80000000u | (static_cast<std::uint32_t>(red / 2) << 16)) : 0x80000080u;
    std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, colour);
    *out = ImageDescriptor();
    out->width = width;
    out->height = height;
    out->stride = width * 4;
    out->pixelStep = 4;
    out->hasAlpha = true;
    for (int c = 0; c < 3; ++c)
      out->channels[c] = block + c;
  }
  return 0;
}

int FakeViewPlatform::releaseImage(ImageDescriptor *image) {
  delete[] image->channels[0];
  // Cleared so that a second release of the same descriptor deletes null, which does nothing.
  image->channels[0] = nullptr;
  return 0;
}

SharedVtlImage makeViewImage(const ViewImageSpec &spec, FakeViewPlatform **platformOut) {
  SharedVtlImage image = makeSharedVtlImage(new VtlImage(QStringLiteral("/tmp/vantelo-view-test.jpg")));
  auto *fake = new FakeViewPlatform();
  fake->fill(0, spec.previewSize.width(), spec.previewSize.height(), spec.original);
  fake->fill(1, spec.fullBufferSize.width(), spec.fullBufferSize.height(), spec.original);
  fake->fill(2, spec.previewSize.width(), spec.previewSize.height(), spec.corrected);
  fake->fill(3, spec.fullBufferSize.width(), spec.fullBufferSize.height(), spec.corrected);
  auto *facade = new QVTLPlatform(static_cast<IVTLPlatform *>(fake), image.data());
  image->setPlatform(facade);
  image->setImageSizes(spec.fullSize, spec.previewSize);
  const int all = VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL | VtlImage::LOWRES_CORRECTED |
                  VtlImage::FULLRES_CORRECTED;
  image->setAvailableImages(all);
  image->setImages(all);
  if (spec.withModel) {
    auto *model = new ImageModel(image.data());
    model->setSize(spec.previewSize, spec.fullSize);
    image->setImageModel(model);
  }
  // Set last, when sizes, buffers and model are in place.
  image->setLoadStatus(spec.status);
  if (platformOut != nullptr)
    *platformOut = fake;
  return image;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    // Checked after the condition, so a condition that already holds gives true even with a
    // timeout of 0.
    if (timer.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Keeps the loop from spinning and leaves time to worker threads.
    QThread::msleep(1);
  }
  return true;
}
