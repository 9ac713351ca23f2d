#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/colour/colourprofile.h"
#include "platform/correctionworker.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/engineparamstack.h"
#include "platform/engine/vtldetector.h"
#include "platform/ivtlplatform.h"
#include "platform/workerthread.h"

class EngineSession;
class FaceEngineAdapter;
class LookRegistry;
class VTLRawEngine;

// The platform object of one working image. Working originals are immutable once loaded and shared with
// the corrections that read them; a correction works on a private copy and swaps its result into the
// display copy under m_imagesLock, where readers copy it too.
class VTLPlatformWin final : public IVTLPlatform {
public:
  VTLPlatformWin();

  // Binds the libraries of the plug-in folder and sets up the object; false when none could be loaded.
  bool initialise(const std::string &appId, const std::string &pluginFolder, const std::string &tempFolder,
                  const std::string &looksFolder, bool lowResOnly, bool lowResPrecalc);
  // Takes the loaded image of source (its preview, and unless preview-only its full-size original) and
  // analyses it.
  void cloneImageFrom(VTLPlatformWin &source);

  int loadImage(const char *pathUtf8, const EngineView *view, int previewMax, const float *reserved,
                void *rawLibrary, const VTLRAWParams *rawParams) override;
  int loadHostImage(HostFilterRecord *record, const EngineView *view, int previewMax, void *ignored1,
                    void *ignored2, const char *fingerprint) override;
  int getImage(ImageDescriptor *out, bool original, bool fullRes) override;
  int applyCorrections(const EngineView *view, VTLDetector *detector, bool fullRes) override;
  int applyCorrectionsAsync(const EngineView *view, VTLProgressCallback callback, void *context) override;
  int commitResult(bool fullRes) override;
  int correctFile(const char *sourcePath, const char *targetPath, const EngineView *view, int ignored1,
                  const ExportOptions *options, const CropFrame *crop, bool keepOrientation,
                  const char *softwareTag, VTLProgressCallback callback, void *context, int ignored2,
                  int ignored3, void *rawLibrary, const VTLRAWParams *rawParams) override;
  int correctImage(HostFilterRecord *record, const EngineView *view, bool flag, int value,
                   const char *text) override;
  std::vector<std::string> &getCustomLutNames(std::vector<std::string> &out) override;
  int getBeautifyFaces(VTL_FACE **faces, int *count) override;
  int getFaeFaceRects(const EngineFaceRecord **records, int *count) override;
  int setBeautifyFace(const VTL_FACE *face) override;
  int addBeautifyFaces(const VTL_FACE *faces, int count) override;
  int redetectBeautifyFaces() override;
  int getHistograms(std::uint8_t out[4][256], const CropFrame *crop, bool original, int reserved) override;
  int getSourceInfo(bool *isRaw, std::string *camera, std::string *lens, int *fullWidth,
                    int *fullHeight) override;
  int loadThumbnail(const char *pathUtf8, int size, ImageDescriptor *out, int *orientation,
                    void *rawLibrary) override;
  int getMaskOverlays(ImageDescriptor *outFirst, ImageDescriptor *outSecond, const EngineView *view,
                      int layerA, int layerB, float aspect, int size, int flag) override;
  int releaseImage(ImageDescriptor *image) override;
  int getCurvePoints(std::uint8_t out[1024], const VTLParams *params, int a, int b, int c, int d) override;
  int getFingerprint(std::string *out) override;
  int enterLowResMode() override;
  int leaveLowResMode(void *rawLibrary, const VTLRAWParams *rawParams) override;
  void setSingleThreaded(bool singleThreaded) override;
  void release() override;
  void setDisplayProfile(const std::uint8_t *bytes, std::size_t size) override;
  int copyImage(bool original, bool fullRes, ImageBuffer &out) override;

  const std::string &appId() const { return m_appId; }
  const std::string &pluginFolder() const { return m_pluginFolder; }
  const std::string &tempFolder() const { return m_tempFolder; }
  const std::string &looksFolder() const { return m_looksFolder; }
  bool isLowResOnly() const { return m_lowResOnly.load(); }
  // Whether any full-size working or display image is held (none in preview-only mode after the analysis).
  bool holdsFullSizeImages();

private:
  ~VTLPlatformWin() override;

  // Stops the corrections and waits for every worker: analysis first, then the correction worker.
  void stopWorkers();
  // Step 2 of the release: stops the workers and clears the image, the session and the stacks.
  void reset();
  // Runs the analysis on the calling thread; in preview-only mode then drops the full-size images.
  void runAnalysis();
  // Synchronously on any thread but the process's first one, else on the analysis worker.
  void startAnalysis();
  // One correction of the preview or full-size image; request is set on the correction worker.
  void runCorrection(const EngineParamStack &requested, VTLDetector *detector, bool fullRes,
                     CorrectionRequest *request);
  // Makes the four display copies from the working originals; caller holds m_imagesLock.
  void makeDisplayCopiesLocked();
  void handOut(ImageDescriptor *image);

  std::string m_appId;
  std::string m_pluginFolder;
  std::string m_tempFolder;
  std::string m_looksFolder;
  std::string m_loadedPath;

  CorrectionLibraries m_libraries;
  std::unique_ptr<LookRegistry> m_looks;
  std::unique_ptr<FaceEngineAdapter> m_faces;
  // Shared with the corrections that read it, so a reload cannot free it under them.
  std::shared_ptr<EngineSession> m_session;

  WorkerThread m_analysisWorker;
  // The correction and restart workers of the design are one thread with a pending slot.
  std::unique_ptr<CorrectionWorker> m_correctionWorker;

  std::unique_ptr<EngineParamStack> m_loadParams;
  std::unique_ptr<EngineParamStack> m_previewApplied;
  std::unique_ptr<EngineParamStack> m_fullApplied;
  VTLDetector m_detection;

  int m_iso = -1;
  bool m_noFlash = false;
  std::string m_cameraName;
  int m_fullWidth = 0;
  int m_fullHeight = 0;
  int m_previewMax = 1200;

  std::shared_ptr<ImageBuffer> m_fullSource;
  std::shared_ptr<ImageBuffer> m_previewSource;
  ImageBuffer m_fullOriginal;
  ImageBuffer m_previewOriginal;
  ImageBuffer m_fullCorrected;
  ImageBuffer m_previewCorrected;
  ProfileBytes m_displayProfile;
  // The RAW engine of the loaded file when it was developed from a RAW file.
  std::unique_ptr<VTLRawEngine> m_rawEngine;

  // Each handed-out descriptor with the block the platform allocated for it; the block is freed from
  // this list, so a caller's record that is gone by the release is never read.
  struct HandedOut {
    ImageDescriptor *descriptor;
    std::uint8_t *block;
  };
  std::vector<HandedOut> m_handedOut;
  std::mutex m_handedOutLock;
  std::mutex m_imagesLock;

  ProfileBytes m_outputProfile1;
  ProfileBytes m_outputProfile2;

  std::atomic<bool> m_lowResOnly{false};
  std::atomic<bool> m_lowResPrecalc{false};
  bool m_singleThreaded = false;
  bool m_released = false;
};
