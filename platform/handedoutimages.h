#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/imagedescriptor.h"
#include "platform/engine/engineview.h"

// The images a platform object lends its caller, thumbnails and mask overlays, each in a block it
// allocated, until the caller gives them back or the platform is released.
class HandedOutImages {
public:
  HandedOutImages() = default;
  ~HandedOutImages();
  HandedOutImages(const HandedOutImages &) = delete;
  HandedOutImages &operator=(const HandedOutImages &) = delete;

  // See IVTLPlatform::loadThumbnail: standard files at the preview size, RAW files through rawLibrary.
  int loadThumbnail(const char *pathUtf8, int size, ImageDescriptor *out, int *orientation, void *rawLibrary);
  // See IVTLPlatform::getMaskOverlays.
  int maskOverlays(ImageDescriptor *outFirst, ImageDescriptor *outSecond, const EngineView *view, int layerA,
                   int layerB, float aspect, int size, int flag);
  // Frees the block of a lent descriptor and clears its channels; a descriptor not lent is left alone.
  int giveBack(ImageDescriptor *image);
  // Frees every block still lent.
  void freeAll();

private:
  void handOut(ImageDescriptor *image);

  // Each handed-out descriptor with the block allocated for it; the block is freed from this list, so a
  // caller's record that is gone by the release is never read.
  struct HandedOut {
    ImageDescriptor *descriptor;
    std::uint8_t *block;
  };
  // Guards m_handedOut: images are lent and given back from any thread.
  std::mutex m_lock;
  std::vector<HandedOut> m_handedOut;
};
