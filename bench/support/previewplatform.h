#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/ivtlplatform.h"

// A platform that holds only two textured previews (original and a warmer corrected one) and hands
// them out; every other operation fails as it does for a platform without a photo. With fullSize the
// photo is as large as its preview and full-size requests get the preview too; without, a full-size
// request finds nothing, as before the full size is made.
class PreviewPlatform : public IVTLPlatform {
public:
  PreviewPlatform(int width, int height, bool fullSize);

  ImageBuffer previews[2];

  int loadImage(const char *, const EngineView *, int, const float *, void *, const VTLRAWParams *) override;
  int loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *, const char *) override;
  int getImage(ImageDescriptor *out, bool original, bool fullRes) override;
  int applyCorrections(const EngineView *, VTLDetector *, bool) override;
  int applyCorrectionsAsync(const EngineView *, VTLProgressCallback, void *) override;
  int commitResult(bool) override;
  int correctFile(const char *, const char *, const EngineView *, int, const ExportOptions *,
                  const CropFrame *, bool, const char *, VTLProgressCallback, void *, int, int, void *,
                  const VTLRAWParams *) override;
  int correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) override;
  std::vector<std::string> &getCustomLutNames(std::vector<std::string> &out) override;
  int getBeautifyFaces(VTL_FACE **, int *) override;
  int getFaeFaceRects(const EngineFaceRecord **, int *) override;
  int setBeautifyFace(const VTL_FACE *) override;
  int addBeautifyFaces(const VTL_FACE *, int) override;
  int redetectBeautifyFaces() override;
  int getHistograms(std::uint8_t out[4][256], const CropFrame *, bool original, int) override;
  int getSourceInfo(bool *, std::string *, std::string *, int *, int *) override;
  int loadThumbnail(const char *, int, ImageDescriptor *, int *, void *) override;
  int getMaskOverlays(ImageDescriptor *, ImageDescriptor *, const EngineView *, int, int, float, int,
                      int) override;
  int releaseImage(ImageDescriptor *) override;
  int getCurvePoints(std::uint8_t[1024], const VTLParams *, int, int, int, int) override;
  int getFingerprint(std::string *) override;
  int enterLowResMode() override;
  int leaveLowResMode(void *, const VTLRAWParams *) override;
  void setSingleThreaded(bool) override;
  void release() override;
  void setDisplayProfile(const std::uint8_t *, std::size_t) override;
  int copyImage(bool original, bool fullRes, ImageBuffer &out) override;

private:
  ImageBuffer *preview(bool original, bool fullRes);

  bool m_fullSize;
};
