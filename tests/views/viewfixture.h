#pragma once

#include <atomic>
#include <functional>

#include <QColor>
#include <QImage>
#include <QSemaphore>
#include <QSize>

#include "document/vtlimage.h"
#include "platform/base/imagebuffer.h"
#include "tests/support/stubplatform.h"

// A platform object that describes four working images filled by the test, and renders mask overlays
// of a fixed colour, optionally waiting on a semaphore first so that a test can hold a job running.
class FakeViewPlatform : public StubPlatform {
public:
  using Colour = std::function<QRgb(int x, int y)>;

  // 0 preview original, 1 full original, 2 preview corrected, 3 full corrected.
  ImageBuffer images[4];
  // The first started render waits on the first gate, every later one on the second.
  QSemaphore *maskGates[2] = {nullptr, nullptr};
  std::atomic<int> maskStarted{0};
  std::atomic<int> maskCalls{0};
  std::atomic<int> maskRed{255};

  void fill(int slot, int width, int height, const Colour &colour);

  int getImage(ImageDescriptor *out, bool original, bool fullRes) override;
  int getMaskOverlays(ImageDescriptor *first, ImageDescriptor *second, const EngineView *, int, int,
                      float aspect, int size, int) override;
  int releaseImage(ImageDescriptor *image) override;
  int copyImage(bool original, bool fullRes, ImageBuffer &out) override;

private:
  static int slotOf(bool original, bool fullRes) { return (original ? 0 : 2) + (fullRes ? 1 : 0); }
};

struct ViewImageSpec {
  QSize fullSize = QSize(4000, 3000);
  QSize previewSize = QSize(1200, 900);
  // The full-resolution buffers are kept small; the views stretch them over the full size anyway.
  QSize fullBufferSize = QSize(400, 300);
  FakeViewPlatform::Colour original = [](int, int) { return qRgb(90, 90, 90); };
  FakeViewPlatform::Colour corrected = [](int, int) { return qRgb(200, 150, 40); };
  LoadStatus status = CORRECTED;
  bool withModel = true;
};

// A shown-ready image: sizes, both previews (and both full-resolution images) available, an image model
// and a platform made of the fake above. The platform is deleted with the image.
SharedVtlImage makeViewImage(const ViewImageSpec &spec = ViewImageSpec(),
                             FakeViewPlatform **platform = nullptr);

// Runs the event loop until the condition holds or the time is up; true when it holds.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 60000);
