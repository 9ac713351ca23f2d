#pragma once

#include <QImage>

#include "document/vtlimage.h"
#include "platform/base/imagebuffer.h"
#include "platform/engine/enginefacerecord.h"
#include "platform/engine/vtlface.h"
#include "platform/ivtlplatform.h"

// A platform that holds a generated 1600 x 1200 photo (800 x 600 preview) with two faces, found by
// the engine on the preview, and serves them as beautification faces in full-resolution pixels: faces
// are replaced by id, added with free ids, and found again on a reset.
class FacePhotoPlatform : public IVTLPlatform {
public:
  FacePhotoPlatform();

  int loadImage(const char *, const EngineView *, int, const float *, void *, const VTLRAWParams *) override {
    return 0;
  }
  int loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *, const char *) override {
    return -1;
  }
  int getImage(ImageDescriptor *out, bool original, bool fullRes) override;
  int applyCorrections(const EngineView *, VTLDetector *, bool) override { return 0; }
  int applyCorrectionsAsync(const EngineView *, VTLProgressCallback, void *) override { return 0; }
  int commitResult(bool) override { return 0; }
  int correctFile(const char *, const char *, const EngineView *, int, const ExportOptions *,
                  const CropFrame *, bool, const char *, VTLProgressCallback, void *, int, int, void *,
                  const VTLRAWParams *) override {
    return -1;
  }
  int correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) override { return -1; }
  std::vector<std::string> &getCustomLutNames(std::vector<std::string> &out) override { return out; }
  int getBeautifyFaces(VTL_FACE **faces, int *count) override;
  int getFaeFaceRects(const EngineFaceRecord **records, int *count) override;
  int setBeautifyFace(const VTL_FACE *face) override;
  int addBeautifyFaces(const VTL_FACE *faces, int count) override;
  int redetectBeautifyFaces() override;
  int getHistograms(std::uint8_t[4][256], const CropFrame *, bool, int) override { return -1; }
  int getSourceInfo(bool *isRaw, std::string *, std::string *, int *fullWidth, int *fullHeight) override;
  int loadThumbnail(const char *, int, ImageDescriptor *, int *, void *) override { return -1; }
  int getMaskOverlays(ImageDescriptor *, ImageDescriptor *, const EngineView *, int, int, float, int,
                      int) override {
    return -1;
  }
  int releaseImage(ImageDescriptor *) override { return 0; }
  int getCurvePoints(std::uint8_t[1024], const VTLParams *, int, int, int, int) override { return -1; }
  int getFingerprint(std::string *) override { return -1; }
  int enterLowResMode() override { return 0; }
  int leaveLowResMode(void *, const VTLRAWParams *) override { return 0; }
  void setSingleThreaded(bool) override {}
  void release() override { delete this; }
  void setDisplayProfile(const std::uint8_t *, std::size_t) override {}
  int copyImage(bool original, bool fullRes, ImageBuffer &out) override;

  static constexpr int fullWidth = 1600;
  static constexpr int fullHeight = 1200;
  static constexpr int previewWidth = 800;
  static constexpr int previewHeight = 600;

  // The two faces as the engine measured them on the preview.
  std::vector<EngineFaceRecord> engineFaces;
  std::vector<VTL_FACE> faces;
  // Whether the platform still holds its image: without it no face list can be served.
  bool hasImage = true;

private:
  void ensureSeeded();

  bool m_seeded = false;
  ImageBuffer m_preview;
  ImageBuffer m_full;
};

// The photo over a new platform, shown-ready with its image model; the photo owns the platform.
SharedVtlImage makeFacePhoto(FacePhotoPlatform **platform = nullptr);
