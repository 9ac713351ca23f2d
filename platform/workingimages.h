#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/cropframe.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/colour/colourprofile.h"
#include "platform/engine/engineparamstack.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlrawparams.h"

struct AnalysisSource;
struct EngineFaceRecord;
class EngineSession;
struct LayerCheckpoint;
class VTLRawEngine;

// The loaded image of a platform object: the working originals (immutable once loaded and shared with
// the analysis and the corrections that read them), the four display copies, the facts of the source,
// the analysis session, and what the corrected copies were last made with. Everything here is read and
// written under one lock; a correction works on a private copy and swaps its result in under it.
class WorkingImages {
public:
  // What a correction starts from, read at once under the lock.
  struct CorrectionStart {
    std::shared_ptr<ImageBuffer> source;
    std::shared_ptr<EngineSession> session;
    int iso = -1;
    std::string cameraName;
    VTLDetector detection;
    // The corrected copy was last made with the same parameters.
    bool sameAsApplied = false;
    // A correction of this picture has finished before: the photo is being edited, not only opened.
    bool correctedBefore = false;
    // The preview's layer 0 just before its output looks, from the last finished preview correction.
    std::shared_ptr<const LayerCheckpoint> checkpoint;
    std::uint64_t facesRevision = 0;
  };

  WorkingImages();
  ~WorkingImages();
  WorkingImages(const WorkingImages &) = delete;
  WorkingImages &operator=(const WorkingImages &) = delete;

  // Preview-only: no full-size image is kept once the analysis is done; full-size requests get the preview.
  void setMode(bool previewOnly, bool precalc);
  bool isPreviewOnly() const { return m_previewOnly.load(); }
  // The analysis of a preview-only image runs on the preview.
  bool isPrecalc() const { return m_precalc.load(); }

  // Reads the file (through the RAW library for other names than the standard ones) and makes the
  // display copies. The file is read under the lock, so no reader sees a half-loaded image.
  bool load(const char *pathUtf8, std::unique_ptr<EngineParamStack> loadParams, int previewMax,
            void *rawLibrary, const VTLRAWParams *rawParams);
  // Copies the working originals of source (the full-size one unless preview-only), its size and its
  // display profile, and makes the display copies; the facts of the file are not taken.
  void takeCopyOf(WorkingImages &source, std::unique_ptr<EngineParamStack> loadParams);
  // Forgets the image, its facts, its session and what was applied.
  void clear();
  // Switches to preview-only and drops the full-size images with what was applied to them.
  void enterPreviewOnly();
  // Leaves preview-only; the caller loads the file again.
  void leavePreviewOnly();

  std::string loadedPath();
  int previewMax();
  bool holdsFullSize();

  // The facts an analysis reads; full and preview keep the working originals alive while it runs.
  AnalysisSource analysisSource(std::shared_ptr<ImageBuffer> &full, std::shared_ptr<ImageBuffer> &preview);
  // Keeps the analysis result; a preview-only image then drops its full-size images, and the face
  // engine's copy of them when the file can be read again for a later face change.
  void finishAnalysis(std::unique_ptr<EngineSession> session);
  // The picture a face change is analysed on: the full-size original; for a preview-only image whose face
  // picture went after its analysis, the file's full size read again into `reread`, so the faces keep the
  // coordinates they were found in.
  ImageDescriptor facePicture(EngineSession &session, ImageBuffer &reread);
  // A preview-only image lets the face picture of a face change go again.
  void afterFaceChange(EngineSession &session);

  // Reads what a correction of the full-size or preview image needs. false without source or session.
  // forceAnalysis makes the stored detection forget its background analysis.
  bool startCorrection(bool full, const EngineParamStack &stack, bool forceAnalysis, CorrectionStart &out);
  // Swaps a corrected display copy in with the parameters and detection it was made with. false when the
  // image was reloaded or dropped meanwhile (the result is stale) or memory runs out.
  // A preview correction also hands over the checkpoint a later one may start from (none drops it).
  bool publishCorrection(bool full, const std::shared_ptr<ImageBuffer> &source, const ImageBuffer &display,
                         const EngineParamStack &stack, const VTLDetector &detection,
                         std::shared_ptr<const LayerCheckpoint> checkpoint = nullptr);
  // publishCorrection for the preview from its corrected working copy, which is converted straight into
  // the display copy's block: no display-sized buffer in between.
  bool publishPreviewCorrection(const std::shared_ptr<ImageBuffer> &source, const ImageBuffer &working,
                                const EngineParamStack &stack, const VTLDetector &detection,
                                std::shared_ptr<const LayerCheckpoint> checkpoint);
  // The beautify faces of the session are about to change: pixels made with the old ones are stale.
  void noteFacesChanged();

  // The descriptor of a display copy; its pixels stay owned here (see IVTLPlatform::getImage).
  ImageDescriptor describe(bool original, bool fullRes);
  // 0, or -1 when there is no such display copy.
  int copy(bool original, bool fullRes, ImageBuffer &out);
  ProfileBytes displayProfile();
  void setDisplayProfile(const std::uint8_t *bytes, std::size_t size);
  int sourceInfo(bool *isRaw, std::string *camera, std::string *lens, int *fullWidth, int *fullHeight);
  // What the last RAW development reported for a named white balance (see IVTLPlatform).
  bool rawWhiteBalance(int *tint, int *temperature);
  int histograms(std::uint8_t out[4][256], const CropFrame *crop, bool original);
  int faceRects(const EngineFaceRecord **records, int *count);
  int fingerprint(std::string *out);
  // The analysis session; null before the first analysis.
  std::shared_ptr<EngineSession> session();

private:
  // Caller holds m_lock.
  void makeDisplayCopiesLocked();
  const ImageBuffer &displayLocked(bool original, bool fullRes) const;
  void dropFullSizeLocked();
  void noteAppliedLocked(bool full, const EngineParamStack &stack, const VTLDetector &detection,
                         std::shared_ptr<const LayerCheckpoint> checkpoint);

  // Guards every member below: the loader, the analysis worker, the correction worker and the readers of
  // the display copies meet here.
  std::mutex m_lock;
  std::string m_loadedPath;
  int m_previewMax = 1200;
  std::unique_ptr<EngineParamStack> m_loadParams;
  std::shared_ptr<ImageBuffer> m_fullSource;
  std::shared_ptr<ImageBuffer> m_previewSource;
  ImageBuffer m_fullOriginal;
  ImageBuffer m_previewOriginal;
  ImageBuffer m_fullCorrected;
  ImageBuffer m_previewCorrected;
  ProfileBytes m_displayProfile;
  int m_iso = -1;
  bool m_noFlash = false;
  std::string m_cameraName;
  bool m_rawWhiteBalanceReported = false;
  int m_rawTint = 0;
  int m_rawTemperature = 0;
  int m_fullWidth = 0;
  int m_fullHeight = 0;
  // The RAW engine of the loaded file when it was developed from a RAW file.
  std::unique_ptr<VTLRawEngine> m_rawEngine;
  // Shared with the corrections that read it, so a reload cannot free it under them.
  std::shared_ptr<EngineSession> m_session;
  std::unique_ptr<EngineParamStack> m_previewApplied;
  std::unique_ptr<EngineParamStack> m_fullApplied;
  VTLDetector m_detection;
  std::shared_ptr<const LayerCheckpoint> m_previewCheckpoint;
  std::atomic<std::uint64_t> m_facesRevision{0};
  // The face picture was let go and is read again from the file when the faces change.
  bool m_faceRereads = false;

  // Read without the lock by the workers; written by the platform's own calls.
  std::atomic<bool> m_previewOnly{false};
  std::atomic<bool> m_precalc{false};
};
