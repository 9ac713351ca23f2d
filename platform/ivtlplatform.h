#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/cropframe.h"
#include "platform/base/imagedescriptor.h"
#include "platform/base/progresscallback.h"
#include "platform/engine/engineview.h"
#include "platform/engine/vtldetector.h"
#include "platform/engine/vtlface.h"
#include "platform/params/exportoptions.h"
#include "platform/params/vtlrawparams.h"

struct EngineFaceRecord;
struct ImageBuffer;
struct VTLParams;
// The plug-in record of a host program; this system never hands one to the platform.
struct HostFilterRecord;

// The imaging platform of one working image: loads, analyses and corrects it on worker threads of its
// own, hands out its display images and facts, corrects files for saving and makes thumbnails and mask
// overlays. Status codes: 0 success, -1 failure. Obtained only through VTLPlatform_Create or
// VTLPlatform_CreateLowRes and ended with release().
class IVTLPlatform {
public:
  virtual int loadImage(const char *pathUtf8, const EngineView *view, int previewMax, const float *reserved,
                        void *rawLibrary, const VTLRAWParams *rawParams) = 0;
  // Serves a plug-in interface this system never uses: always -1.
  virtual int loadHostImage(HostFilterRecord *record, const EngineView *view, int previewMax, void *ignored1,
                            void *ignored2, const char *fingerprint) = 0;
  // Describes a display image: 32 bits per pixel, blue, green, red and a fourth byte of 255 (opaque,
  // so hasAlpha stays false). The pixels stay owned by the platform until the next load or the release;
  // a correction rewrites the corrected copies in place. copyImage gives a consistent copy instead.
  virtual int getImage(ImageDescriptor *out, bool original, bool fullRes) = 0;
  virtual int applyCorrections(const EngineView *view, VTLDetector *detector, bool fullRes) = 0;
  // The newest request wins; every accepted request gets exactly one last progress report. A null view
  // stops the running correction and starts nothing.
  virtual int applyCorrectionsAsync(const EngineView *view, VTLProgressCallback callback, void *context) = 0;
  virtual int commitResult(bool fullRes) = 0;
  virtual int correctFile(const char *sourcePath, const char *targetPath, const EngineView *view,
                          int ignored1, const ExportOptions *options, const CropFrame *crop,
                          bool keepOrientation, const char *softwareTag, VTLProgressCallback callback,
                          void *context, int ignored2, int ignored3, void *rawLibrary,
                          const VTLRAWParams *rawParams) = 0;
  // Serves a plug-in interface this system never uses: always -1.
  virtual int correctImage(HostFilterRecord *record, const EngineView *view, bool flag, int value,
                           const char *text) = 0;
  virtual std::vector<std::string> &getCustomLutNames(std::vector<std::string> &out) = 0;
  virtual int getBeautifyFaces(VTL_FACE **faces, int *count) = 0;
  virtual int getFaeFaceRects(const EngineFaceRecord **records, int *count) = 0;
  virtual int setBeautifyFace(const VTL_FACE *face) = 0;
  virtual int addBeautifyFaces(const VTL_FACE *faces, int count) = 0;
  virtual int redetectBeautifyFaces() = 0;
  // Four arrays of 256 bin heights 0..255: red, green, blue, luminance of the preview.
  virtual int getHistograms(std::uint8_t out[4][256], const CropFrame *crop, bool original, int reserved) = 0;
  virtual int getSourceInfo(bool *isRaw, std::string *camera, std::string *lens, int *fullWidth,
                            int *fullHeight) = 0;
  // The tint and temperature the RAW development used for its named white balance; false when the loaded
  // file was no RAW file or its development reported none.
  virtual bool getRawWhiteBalance(int *tint, int *temperature) {
    static_cast<void>(tint);
    static_cast<void>(temperature);
    return false;
  }
  // Hands out an image that the caller gives back with releaseImage.
  virtual int loadThumbnail(const char *pathUtf8, int size, ImageDescriptor *out, int *orientation,
                            void *rawLibrary) = 0;
  virtual int getMaskOverlays(ImageDescriptor *outFirst, ImageDescriptor *outSecond, const EngineView *view,
                              int layerA, int layerB, float aspect, int size, int flag) = 0;
  virtual int releaseImage(ImageDescriptor *image) = 0;
  virtual int getCurvePoints(std::uint8_t out[1024], const VTLParams *params, int a, int b, int c, int d) = 0;
  virtual int getFingerprint(std::string *out) = 0;
  virtual int enterLowResMode() = 0;
  virtual int leaveLowResMode(void *rawLibrary, const VTLRAWParams *rawParams) = 0;
  virtual void setSingleThreaded(bool singleThreaded) = 0;
  // Stops and joins every worker, frees everything and deletes the object. The last call.
  virtual void release() = 0;

  // The ICC profile of the display that the display images are converted into; empty means sRGB.
  // Takes effect for the display copies made after the call.
  virtual void setDisplayProfile(const std::uint8_t *bytes, std::size_t size) = 0;
  // Copies a display image under the image lock, so that a running correction or a reload cannot change
  // or free it while it is read. 0, or -1 when there is no such image.
  virtual int copyImage(bool original, bool fullRes, ImageBuffer &out) = 0;
  // Whether the user edits this photo now. Only a photo being edited keeps buffers that make its next
  // preview correction cheaper; false lets them go at once. Not edited is the start, so that photos
  // corrected in the background (preloaded, synchronised) keep none.
  virtual void setEditing(bool editing) { static_cast<void>(editing); }
  // The bytes of those buffers held now.
  virtual std::size_t spareBytes() { return 0; }
  // Why the newest correctFile of this object failed; empty after a success or when not known.
  virtual std::string lastCorrectFileError() { return std::string(); }

protected:
  IVTLPlatform() = default;
  virtual ~IVTLPlatform() = default;
};

// Makes the face box and roll of a face from its two eyes: a square of 2.2 eye distances around the
// point half an eye distance below the middle of the eye line. Null does nothing.
void VTLPlatform_FaceBoxFromEyes(VTL_FACE *face);

// Creates a platform object; null when none of the outside libraries could be loaded. Strings are UTF-8.
IVTLPlatform *VTLPlatform_Create(const char *appId, const char *pluginFolder, const char *tempFolder,
                                 const char *looksFolder, bool lowResOnly, bool lowResPrecalc);
// A new platform object over the source's loaded image, corrected independently of it. previewMax is not
// used: the clone keeps the preview size 1200.
IVTLPlatform *VTLPlatform_CreateLowRes(IVTLPlatform *source, int previewMax, bool lowResOnly,
                                       bool lowResPrecalc);
