/*
 * Serves two generated images in place of a loaded photo, for code that needs only a platform's
 * previews. The constructor fills both buffers once, and getImage, copyImage and getHistograms
 * read them from then on. The requests for an image go through preview(), which decides whether a
 * full-size request is answered. Operations that would need a real photo return -1 and leave their
 * arguments alone, while mode switches and releases report success without doing anything.
 */
#include "bench/support/previewplatform.h"

#include "platform/base/imagedescriptor.h"
#include "platform/pipeline/displayimage.h"

// Index 0 is the original and 1 the corrected image; they differ only by 30 levels in the first
// channel. The ramps grow with the size, and a value above 255 wraps in the cast: in the corrected
// image the first channel reaches 70 + 1480 / 8 = 255 at x = 1480 and wraps from x = 1488.
PreviewPlatform::PreviewPlatform(int width, int height, bool fullSize) : m_fullSize(fullSize) {
  for (int kind = 0; kind < 2; ++kind) {
    previews[kind].allocateImage(width, height, 8, 3);
    for (int y = 0; y < height; ++y) {
      std::uint8_t *row = previews[kind].row(y);
      for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(40 + x / 8 + kind * 30);
        // The remainder adds 0 to 16 levels of fine texture to the slow ramp: along a row it moves
        // by 7 modulo 17, so neighbouring pixels always differ.
        row[3 * x + 1] = static_cast<std::uint8_t>(30 + y / 6 + (x * 7 + y * 3) % 17);
        row[3 * x + 2] = static_cast<std::uint8_t>(60 + (x + y) / 12);
      }
    }
  }
}

// Null comes back only for a full-size request on a platform made without fullSize. The buffer
// stays the platform's own.
ImageBuffer *PreviewPlatform::preview(bool original, bool fullRes) {
  return fullRes && !m_fullSize ? nullptr : &previews[original ? 0 : 1];
}

// A missing image is still reported as 0, with an empty descriptor, so the caller has to look at
// the descriptor and not at the result.
int PreviewPlatform::getImage(ImageDescriptor *out, bool original, bool fullRes) {
  ImageBuffer *buffer = preview(original, fullRes);
  *out = buffer == nullptr ? ImageDescriptor() : describeImage(*buffer);
  return 0;
}

int PreviewPlatform::copyImage(bool original, bool fullRes, ImageBuffer &out) {
  ImageBuffer *buffer = preview(original, fullRes);
  // Unlike getImage, this reports a missing image as -1 and leaves `out` as it was.
  if (buffer == nullptr)
    return -1;
  out = buffer->clone();
  return 0;
}

// Counts the bins as the platform does for its own preview.
int PreviewPlatform::getHistograms(std::uint8_t out[4][256], const CropFrame *, bool original, int) {
  // The bins cover the whole preview; the crop frame and the last argument have no effect.
  ImageBuffer &buffer = previews[original ? 0 : 1];
  computeHistograms(describeImage(buffer), PixelRect{0, 0, buffer.width, buffer.height}, out);
  return 0;
}

// This and the other operations that return -1 never write through their pointers, so a caller's
// output variables keep the values they had before the call.
int PreviewPlatform::loadImage(const char *, const EngineView *, int, const float *, void *,
                               const VTLRAWParams *) {
  return -1;
}
int PreviewPlatform::loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *,
                                   const char *) {
  return -1;
}
int PreviewPlatform::applyCorrections(const EngineView *, VTLDetector *, bool) {
  return -1;
}
int PreviewPlatform::applyCorrectionsAsync(const EngineView *, VTLProgressCallback, void *) {
  return -1;
}
int PreviewPlatform::commitResult(bool) {
  return -1;
}
int PreviewPlatform::correctFile(const char *, const char *, const EngineView *, int, const ExportOptions *,
                                 const CropFrame *, bool, const char *, VTLProgressCallback, void *, int, int,
                                 void *, const VTLRAWParams *) {
  return -1;
}
int PreviewPlatform::correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) {
  return -1;
}
// Hands back the caller's own list with nothing added, since the signature has no way to report a
// failure.
std::vector<std::string> &PreviewPlatform::getCustomLutNames(std::vector<std::string> &out) {
  return out;
}
int PreviewPlatform::getBeautifyFaces(VTL_FACE **, int *) {
  return -1;
}
int PreviewPlatform::getFaeFaceRects(const EngineFaceRecord **, int *) {
  return -1;
}
int PreviewPlatform::setBeautifyFace(const VTL_FACE *) {
  return -1;
}
int PreviewPlatform::addBeautifyFaces(const VTL_FACE *, int) {
  return -1;
}
int PreviewPlatform::redetectBeautifyFaces() {
  return -1;
}
int PreviewPlatform::getSourceInfo(bool *, std::string *, std::string *, int *, int *) {
  return -1;
}
int PreviewPlatform::loadThumbnail(const char *, int, ImageDescriptor *, int *, void *) {
  return -1;
}
int PreviewPlatform::getMaskOverlays(ImageDescriptor *, ImageDescriptor *, const EngineView *, int, int,
                                     float, int, int) {
  return -1;
}
// The previews live as long as the platform, so there is nothing to free for a single image.
int PreviewPlatform::releaseImage(ImageDescriptor *) {
  return 0;
}
int PreviewPlatform::getCurvePoints(std::uint8_t[1024], const VTLParams *, int, int, int, int) {
  return -1;
}
int PreviewPlatform::getFingerprint(std::string *) {
  return -1;
}
int PreviewPlatform::enterLowResMode() {
  return 0;
}
int PreviewPlatform::leaveLowResMode(void *, const VTLRAWParams *) {
  return 0;
}
void PreviewPlatform::setSingleThreaded(bool) {}
// The object deletes itself, so it must have been made with new and must not be used, nor its
// previews, after this call.
void PreviewPlatform::release() {
  delete this;
}
void PreviewPlatform::setDisplayProfile(const std::uint8_t *, std::size_t) {}
