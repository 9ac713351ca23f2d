#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/analysisrunner.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/handedoutimages.h"
#include "platform/ivtlplatform.h"
#include "platform/workingimages.h"

class CorrectionRunner;
class EngineSession;
class FaceEngineAdapter;
class FileCorrector;
class LookRegistry;

// The platform object of one working image: binds the libraries and owns the parts that do the work,
// the loaded image under its lock, the analysis and correction runners with their worker threads, the
// file corrections and the images lent to the caller. Its own calls pass to them and keep the order in
// which workers are stopped and joined.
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
  bool getRawWhiteBalance(int *tint, int *temperature) override;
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
  std::string lastCorrectFileError() override;
  void setEditing(bool editing) override;
  std::size_t spareBytes() override;

  const std::string &appId() const { return m_appId; }
  const std::string &pluginFolder() const { return m_pluginFolder; }
  const std::string &tempFolder() const { return m_tempFolder; }
  const std::string &looksFolder() const { return m_looksFolder; }
  bool isLowResOnly() const { return m_images.isPreviewOnly(); }
  // Whether any full-size working or display image is held (none in preview-only mode after the analysis).
  bool holdsFullSizeImages();

private:
  ~VTLPlatformWin() override;

  // Stops the corrections and waits for every worker: analysis first, then the correction worker.
  void stopWorkers();
  // Step 2 of the release: stops the workers and clears the image, the session and the stacks.
  void reset();
  // Analyses the session's faces after a change; 0 when the change and the analysis succeeded.
  int analyseChangedFaces(EngineSession &session, bool changed);

  std::string m_appId;
  std::string m_pluginFolder;
  std::string m_tempFolder;
  std::string m_looksFolder;

  CorrectionLibraries m_libraries;
  std::unique_ptr<LookRegistry> m_looks;
  std::unique_ptr<FaceEngineAdapter> m_faces;
  WorkingImages m_images;
  // The runners and services hold on to the members above, so they come after them and go first.
  AnalysisRunner m_analysis;
  std::unique_ptr<CorrectionRunner> m_corrections;
  std::unique_ptr<FileCorrector> m_files;
  std::mutex m_fileErrorMutex;
  std::string m_lastFileError;
  HandedOutImages m_handedOut;

  bool m_singleThreaded = false;
  bool m_released = false;
};
