/*
 * Makes thumbnails and mask overlays whose pixels live in heap blocks owned by this object. Each
 * finished picture is entered in a list, guarded by m_lock, that pairs the caller's descriptor
 * address with its block. giveBack looks the block up by that address and frees it, so the caller
 * must return the same descriptor, not a copy. Blocks not given back are freed by freeAll, at the
 * latest in the destructor.
 */
#include "platform/handedoutimages.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/cropframe.h"
#include "platform/base/imagebuffer.h"
#include "platform/io/imagereader.h"
#include "platform/pipeline/maskoverlay.h"
#include "platform/raw/vtlrawengine.h"

HandedOutImages::~HandedOutImages() {
  freeAll();
}

// A .jpg or .jpeg file goes to the standard reader first; other files try the RAW library first,
// if one is given, and fall back to the standard reader. size reaches only the RAW path.
int HandedOutImages::loadThumbnail(const char *pathUtf8, int size, ImageDescriptor *out, int *orientation,
                                   void *rawLibrary) {
  if (pathUtf8 == nullptr || out == nullptr)
    return -1;
  const std::string extension = imageFileExtension(pathUtf8);
  const auto readStandard = [&]() {
    ImageReadRequest request;
    request.previewMax = 1200;
    request.wantPreview = true;
    request.wantFull8 = false;
    ImageReadResult result;
    if (!readImageFile(pathUtf8, request, result) || !result.preview.hasPixels())
      return false;
    const ImageBuffer &preview = result.preview;
    // Both factors are widened before multiplying, so the product is formed in size_t: a stride of
    // 3600 with 800 rows gives 2880000 bytes.
    const std::size_t bytes =
        static_cast<std::size_t>(preview.stride) * static_cast<std::size_t>(preview.height);
    // The pixels need a block of their own because result ends with this lambda. nothrow turns a
    // failed allocation into a null pointer, reported as false.
    std::uint8_t *block = new (std::nothrow) std::uint8_t[bytes];
    if (block == nullptr)
      return false;
    std::memcpy(block, preview.pixels, bytes);
    *out = ImageDescriptor{};
    out->depth = 0;
    out->width = preview.width;
    out->height = preview.height;
    out->stride = preview.stride;
    out->pixelStep = preview.channels;
    out->hasAlpha = preview.channels > 3;
    out->swapRB = true;
    for (int channel = 0; channel < 3; ++channel)
      out->channels[channel] = block + channel;
    // The reader has turned the picture upright.
    if (orientation != nullptr)
      *orientation = 1;
    return true;
  };
  bool made = false;
  if (extension == ".jpg" || extension == ".jpeg")
    made = readStandard();
  if (!made && rawLibrary != nullptr) {
    int rawOrientation = 1;
    made = loadRawThumbnail(pathUtf8, size, rawLibrary, *out, rawOrientation);
    if (made && orientation != nullptr)
      *orientation = rawOrientation;
  }
  if (!made)
    made = readStandard();
  if (!made)
    return -1;
  // Entered only after success, so a failed load leaves nothing in the list to give back.
  handOut(out);
  return 0;
}

int HandedOutImages::maskOverlays(ImageDescriptor *outFirst, ImageDescriptor *outSecond,
                                  const EngineView *view, int layerA, int layerB, float aspect, int size,
                                  int flag) {
  if (outFirst == nullptr || outSecond == nullptr || view == nullptr || view->masks == nullptr)
    return -1;
  const int count = view->count;
  // The layers must be two different indices in 0..count - 1; with a count of 2 only the pairs 0,
  // 1 and 1, 0 pass, and with 0 or 1 none does.
  if (layerA < 0 || layerA >= count || layerB < 0 || layerB >= count || layerA == layerB)
    return -1;
  const int side = clampOverlaySize(size);
  const CropFrame crop = view->cropFrame != nullptr ? *view->cropFrame : CropFrame{};
  const float maskAspect = overlayMaskAspect(crop, aspect);
  // Rendered into locals so that the caller's descriptors stay untouched unless both overlays
  // succeed.
  ImageDescriptor first;
  ImageDescriptor second;
  if (!renderMaskOverlay(view->masks[layerA], maskAspect, crop, side, flag, false, first))
    return -1;
  if (!renderMaskOverlay(view->masks[layerB], maskAspect, crop, side, flag, true, second)) {
    // The first overlay is not in the list yet, so nothing else would free its block.
    delete[] first.channels[0];
    return -1;
  }
  *outFirst = first;
  *outSecond = second;
  // The caller's descriptors are entered, not the locals, since their addresses are what giveBack
  // compares.
  handOut(outFirst);
  handOut(outSecond);
  return 0;
}

int HandedOutImages::giveBack(ImageDescriptor *image) {
  if (image == nullptr)
    return 0;
  std::lock_guard<std::mutex> lock(m_lock);
  bool found = false;
  // The scan does not stop at the first match: a descriptor filled twice without being given back
  // has two entries, and both blocks are freed here.
  for (auto entry = m_handedOut.begin(); entry != m_handedOut.end();) {
    if (entry->descriptor == image) {
      delete[] entry->block;
      entry = m_handedOut.erase(entry);
      found = true;
    } else {
      ++entry;
    }
  }
  // A descriptor that is not in the list keeps its pointers, and the call still returns 0.
  if (found)
    image->channels[0] = image->channels[1] = image->channels[2] = nullptr;
  return 0;
}

// The descriptors themselves are not touched, so their channel pointers must not be used after
// this.
void HandedOutImages::freeAll() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const HandedOut &image : m_handedOut)
    delete[] image.block;
  // Emptying the list keeps a second call, such as the destructor's, from freeing the same blocks
  // again.
  m_handedOut.clear();
}

void HandedOutImages::handOut(ImageDescriptor *image) {
  // std::mutex is not recursive, so callers must not already hold m_lock.
  std::lock_guard<std::mutex> lock(m_lock);
  // The block starts at the lowest of the three channel pointers (red first or blue first).
  m_handedOut.push_back({image, std::min({image->channels[0], image->channels[1], image->channels[2]})});
}
