/*
 * Gives tests a complete platform object with no engine behind it. It holds no state and its
 * methods do not depend on one another, so a fake can replace one of them without caring about the
 * rest or about call order. Results are signalled by the return code alone: 0 stands for done and
 * -1 for failed. Only the two face queries write to their out parameters.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/ivtlplatform.h"

// A platform object that answers every call inertly: loads and corrections succeed doing nothing, there
// are no faces, and whatever it would have to hand out fails. Fakes override what their tests serve.
class StubPlatform : public IVTLPlatform {
public:
  // Nothing is read or kept from the path or the parameters, so even a path that does not exist
  // loads with 0.
  int loadImage(const char *, const EngineView *, int, const float *, void *, const VTLRAWParams *) override {
    return 0;
  }
  int loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *, const char *) override {
    return -1;
  }
  // The descriptor stays as the caller set it up; a caller must look at the -1 before it reads any
  // field.
  int getImage(ImageDescriptor *, bool, bool) override { return -1; }
  int applyCorrections(const EngineView *, VTLDetector *, bool) override { return 0; }
  int applyCorrectionsAsync(const EngineView *, VTLProgressCallback, void *) override { return 0; }
  int commitResult(bool) override { return 0; }
  int correctFile(const char *, const char *, const EngineView *, int, const ExportOptions *,
                  const CropFrame *, bool, const char *, VTLProgressCallback, void *, int, int, void *,
                  const VTLRAWParams *) override {
    return -1;
  }
  int correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) override { return -1; }
  // Hands back the caller's own vector unchanged, so names already in it stay and the returned
  // reference lives only as long as that vector.
  std::vector<std::string> &getCustomLutNames(std::vector<std::string> &out) override { return out; }
  // No faces is a success, not an error: the null list comes with a count of 0, so a loop over the
  // count never reads it. Both pointers are written unchecked and must be valid.
  int getBeautifyFaces(VTL_FACE **faces, int *count) override {
    *faces = nullptr;
    *count = 0;
    return 0;
  }
  int getFaeFaceRects(const EngineFaceRecord **records, int *count) override {
    *records = nullptr;
    *count = 0;
    return 0;
  }
  int setBeautifyFace(const VTL_FACE *) override { return 0; }
  int addBeautifyFaces(const VTL_FACE *, int) override { return 0; }
  int redetectBeautifyFaces() override { return 0; }
  int getHistograms(std::uint8_t[4][256], const CropFrame *, bool, int) override { return -1; }
  int getSourceInfo(bool *, std::string *, std::string *, int *, int *) override { return -1; }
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
  // The object deletes itself, so it must come from new, must not also be owned by a smart pointer
  // that deletes it, and must not be used after this call.
  void release() override { delete this; }
  void setDisplayProfile(const std::uint8_t *, std::size_t) override {}
  int copyImage(bool, bool, ImageBuffer &) override { return -1; }
};
