/*
 * Answers the platform interface from memory, so that the facade and the models above it can be
 * tested without an engine. A test sets the public fields before a call and reads the recorded
 * ones afterwards; many other calls just return a fixed result. Pictures leave in two ways:
 * getImage lends a view into the display buffer, while thumbnails and mask overlays are separate
 * allocations that must come back through releaseImage. An object must be created with new,
 * because release deletes it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/ivtlplatform.h"

// A platform object that hands out what the test puts into it and records what it is given.
class FakePlatform : public IVTLPlatform {
public:
  // The working image every getImage describes: 8-bit, blue first, 4 bytes per pixel unless changed.
  ImageBuffer display;
  bool displayAlpha = false;
  // Set this before setDisplay, which reads it to choose the byte order. Changing it later alters
  // only the description handed out, not the stored bytes.
  bool displaySwap = true;

  // getBeautifyFaces: its result and the faces it hands out.
  int facesResult = 0;
  // Callers receive a pointer into this vector, so adding or removing entries can leave an earlier
  // result dangling.
  std::vector<VTL_FACE> faces;
  // Faces given to addBeautifyFaces collect here and do not appear in the list above. A test that
  // wants the platform to report them has to copy them over.
  std::vector<VTL_FACE> added;

  // loadThumbnail and getMaskOverlays hand out copies of these; releaseImage counts.
  ImageBuffer thumbnail;
  bool thumbnailSwap = true;
  int thumbnailOrientation = 1;
  // A result other than 0 is returned before any output is written; the same holds for maskResult.
  int thumbnailResult = 0;
  int maskResult = 0;
  float maskAspect = 0.0f;
  int maskSize = 0;
  int maskFlag = 0;
  // Counts calls, so a test can compare it with the number of pictures handed out: one for a
  // thumbnail, two for a pair of mask overlays.
  int released = 0;
  int requestedThumbnailSize = 0;

  // Optional flag owned by the test, set when release runs. It must outlive this object.
  bool *destroyed = nullptr;
  // Each setEditing, in order.
  std::vector<bool> editing;

  // Fills the display image with one colour per pixel from a function of (x, y) giving 0xRRGGBB.
  template <typename Colour> void setDisplay(int width, int height, int bytesPerPixel, Colour colour) {
    // Three bytes are written for a pixel whatever the format, so bytesPerPixel must be at least
    // 3.
    display.allocateImage(width, height, 8, bytesPerPixel);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint32_t rgb = colour(x, y);
        std::uint8_t *p = display.row(y) + x * bytesPerPixel;
        // For 0x102030 the bytes are 30 20 10 with displaySwap set, and 10 20 30 without it.
        p[0] = static_cast<std::uint8_t>(displaySwap ? rgb : rgb >> 16);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(displaySwap ? rgb >> 16 : rgb);
        if (bytesPerPixel == 4)
          p[3] = 255;
      }
  }

  int loadImage(const char *, const EngineView *, int, const float *, void *, const VTLRAWParams *) override {
    return 0;
  }
  int loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *, const char *) override {
    return -1;
  }
  // The descriptor points at the display's own memory. It must not be passed to releaseImage,
  // which would free pixels the buffer still uses, and it goes stale once the buffer is
  // reallocated. An empty display still returns 0, with a default descriptor.
  int getImage(ImageDescriptor *out, bool, bool) override {
    *out = describe(display, displayAlpha, displaySwap);
    return 0;
  }
  int applyCorrections(const EngineView *, VTLDetector *, bool) override { return 0; }
  int applyCorrectionsAsync(const EngineView *, VTLProgressCallback callback, void *context) override;
  int commitResult(bool) override { return 0; }
  int correctFile(const char *, const char *, const EngineView *, int, const ExportOptions *,
                  const CropFrame *, bool, const char *, VTLProgressCallback, void *, int, int, void *,
                  const VTLRAWParams *) override {
    return 0;
  }
  int correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) override { return -1; }
  std::vector<std::string> &getCustomLutNames(std::vector<std::string> &out) override { return out; }
  // The list and count are filled in even when facesResult reports a failure, so a test can check
  // that a caller heeds the result.
  int getBeautifyFaces(VTL_FACE **out, int *count) override {
    *out = faces.empty() ? nullptr : faces.data();
    *count = static_cast<int>(faces.size());
    return facesResult;
  }
  int getFaeFaceRects(const EngineFaceRecord **records, int *count) override {
    *records = nullptr;
    *count = 0;
    return 0;
  }
  int setBeautifyFace(const VTL_FACE *) override { return 0; }
  int addBeautifyFaces(const VTL_FACE *in, int count) override {
    added.insert(added.end(), in, in + count);
    return 0;
  }
  int redetectBeautifyFaces() override { return 0; }
  int getHistograms(std::uint8_t[4][256], const CropFrame *, bool, int) override { return 0; }
  int getSourceInfo(bool *, std::string *, std::string *, int *, int *) override { return 0; }
  int loadThumbnail(const char *, int size, ImageDescriptor *out, int *orientation, void *) override {
    // Recorded before the failure check, so the requested size can be read after a failed call
    // too.
    requestedThumbnailSize = size;
    if (thumbnailResult != 0)
      return thumbnailResult;
    *out = handOut(thumbnail, false, thumbnailSwap);
    *orientation = thumbnailOrientation;
    return 0;
  }
  int getMaskOverlays(ImageDescriptor *first, ImageDescriptor *second, const EngineView *, int, int,
                      float aspect, int size, int flag) override {
    // The arguments are kept even if maskResult makes the call fail.
    maskAspect = aspect;
    maskSize = size;
    maskFlag = flag;
    if (maskResult != 0)
      return maskResult;
    *first = handOut(thumbnail, true, false);
    *second = handOut(thumbnail, true, false);
    return 0;
  }
  // Freeing through channel 0 works because handOut puts the start of its block there. Clearing
  // the pointer makes a second release of the same descriptor free nothing, though it is still
  // counted.
  int releaseImage(ImageDescriptor *image) override {
    delete[] image->channels[0];
    image->channels[0] = nullptr;
    ++released;
    return 0;
  }
  int getCurvePoints(std::uint8_t[1024], const VTLParams *, int, int, int, int) override { return 0; }
  int getFingerprint(std::string *) override { return -1; }
  int enterLowResMode() override { return 0; }
  int leaveLowResMode(void *, const VTLRAWParams *) override { return 0; }
  void setSingleThreaded(bool) override {}
  // The flag is written first because no member may be touched after the delete. The caller's
  // pointer is invalid on return.
  void release() override {
    if (destroyed != nullptr)
      *destroyed = true;
    delete this;
  }
  void setDisplayProfile(const std::uint8_t *, std::size_t) override {}
  void setEditing(bool edited) override { editing.push_back(edited); }
  // Unlike getImage, this reports an empty display as a failure and gives the caller pixels that
  // later changes to the display do not reach.
  int copyImage(bool, bool, ImageBuffer &out) override {
    if (!display.hasPixels())
      return -1;
    out = display.clone();
    return 0;
  }

  static ImageDescriptor describe(ImageBuffer &buffer, bool alpha, bool swap) {
    if (!buffer.hasPixels())
      return ImageDescriptor();
    return describePixels(buffer, buffer.pixels, alpha, swap);
  }

private:
  // A copy in a new[] block that releaseImage frees.
  static ImageDescriptor handOut(const ImageBuffer &buffer, bool alpha, bool swap) {
    // Both factors are widened before multiplying, so the product is not computed in int. Using
    // the stride keeps row padding, which the copied geometry relies on.
    const std::size_t bytes =
        static_cast<std::size_t>(buffer.stride) * static_cast<std::size_t>(buffer.height);
    auto *block = new std::uint8_t[bytes];
    std::copy(buffer.pixels, buffer.pixels + bytes, block);
    return describePixels(buffer, block, alpha, swap);
  }

  // The buffer's geometry over `pixels`, which hold its bytes.
  static ImageDescriptor describePixels(const ImageBuffer &buffer, std::uint8_t *pixels, bool alpha,
                                        bool swap) {
    ImageDescriptor out;
    out.width = buffer.width;
    out.height = buffer.height;
    out.stride = buffer.stride;
    out.pixelStep = buffer.bytesPerPixel();
    out.hasAlpha = alpha;
    out.swapRB = swap;
    // Channels are listed in memory order whatever swap says; a reader needs swapRB to tell which
    // end is red. Offsets of one byte suit interleaved 8-bit samples.
    for (int c = 0; c < 3; ++c)
      out.channels[c] = pixels + c;
    return out;
  }
};
