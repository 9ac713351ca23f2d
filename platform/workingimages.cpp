/*
 * Keeps one loaded photo for the platform, from reading its file to publishing its corrected
 * pictures. load() or takeCopyOf() fills the working originals and makes the display copies.
 * analysisSource() lends the originals to an analysis, and finishAnalysis() stores the session
 * without which startCorrection() refuses to begin. A correction runs outside m_lock and returns
 * through publishCorrection() or publishPreviewCorrection(), which reject it if its original has
 * been replaced. load() and takeCopyOf() read the mode flags, so setMode() has to come before
 * them.
 */
#include "platform/workingimages.h"

#include <utility>

#include "platform/base/orientation.h"
#include "platform/base/platformlog.h"
#include "platform/engine/analysisjob.h"
#include "platform/engine/enginefacerecord.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/sessionfaces.h"
#include "platform/io/imagereader.h"
#include "platform/pipeline/displayimage.h"
#include "platform/pipeline/layercheckpoint.h"
#include "platform/raw/rawenginedecoder.h"
#include "platform/raw/vtlrawengine.h"

// Constructor and destructor are defined here because the header merely forward-declares
// VTLRawEngine, and the unique_ptr to it needs the complete type to delete it.
WorkingImages::WorkingImages() = default;

WorkingImages::~WorkingImages() = default;

void WorkingImages::setMode(bool previewOnly, bool precalc) {
  m_previewOnly = previewOnly;
  m_precalc = precalc;
}

bool WorkingImages::load(const char *pathUtf8, std::unique_ptr<EngineParamStack> loadParams, int previewMax,
                         void *rawLibrary, const VTLRAWParams *rawParams) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_loadParams = std::move(loadParams);
  // What was applied belonged to the old pixels. Left in place, it could let startCorrection()
  // report sameAsApplied for a picture that has not been corrected yet.
  m_previewApplied.reset();
  m_fullApplied.reset();
  m_previewCheckpoint.reset();
  ImageReadRequest request;
  // Zero or a negative limit becomes 1200. The value used is stored below, so previewMax() then
  // reports 1200 and not the 0 that was passed.
  request.previewMax = previewMax > 0 ? previewMax : 1200;
  request.wantPreview = true;
  request.wantFull8 = true;
  request.previewOnly = m_previewOnly;
  request.precalc = m_precalc;
  // Other names than the standard ones are offered to the RAW library first.
  VTLRAWParams settings = rawParams != nullptr ? *rawParams : VTLRAWParams{};
  std::unique_ptr<RawEngineDecoder> raw;
  if (rawLibrary != nullptr && !isStandardImageExtension(pathUtf8)) {
    raw = std::make_unique<RawEngineDecoder>(rawLibrary, rawParams != nullptr ? &settings : nullptr,
                                             m_previewOnly && m_precalc);
    request.raw = raw.get();
  }
  ImageReadResult result;
  const bool read = readImageFile(pathUtf8, request, result);
  // The decoder ends with this function, but sourceInfo() asks the engine for camera and lens
  // later, so its ownership moves to the member.
  if (raw)
    m_rawEngine = raw->takeEngine();
  // The development writes the light of a named white balance back into its copy of the settings; the
  // record the caller gave is not this one, so it is kept here for the caller to ask.
  m_rawWhiteBalanceReported = raw && read && rawParams != nullptr && settings.whiteBalance != 129;
  m_rawTint = settings.tint;
  m_rawTemperature = settings.temperature;
  m_loadedPath = pathUtf8;
  m_previewMax = request.previewMax;
  if (read) {
    m_fullWidth = result.fullWidth;
    m_fullHeight = result.fullHeight;
    m_iso = result.iso;
    m_noFlash = result.noFlash;
    m_cameraName = result.cameraText;
    // A load wraps the pixels in a new buffer instead of writing into the old one. Workers holding
    // the old pointer can go on reading it, and the changed pointer marks their results as stale.
    m_previewSource = std::make_shared<ImageBuffer>(std::move(result.preview));
    if (result.full8.hasPixels())
      m_fullSource = std::make_shared<ImageBuffer>(std::move(result.full8));
    makeDisplayCopiesLocked();
  } else {
    // The window only shows an empty canvas; the log says why.
    platformWarning("cannot open " + std::string(pathUtf8) + ": " + result.error);
  }
  return read;
}

// Clones the pixels, so the two objects share no buffer. The source's lock is released before this
// object's own is taken, so two objects copying from each other cannot deadlock. No session is
// taken over; corrections have to wait for finishAnalysis().
void WorkingImages::takeCopyOf(WorkingImages &source, std::unique_ptr<EngineParamStack> loadParams) {
  {
    // This object is not shared yet; only the source is read by others.
    std::lock_guard<std::mutex> lock(source.m_lock);
    m_loadedPath = source.m_loadedPath;
    if (source.m_previewSource)
      m_previewSource = std::make_shared<ImageBuffer>(source.m_previewSource->clone());
    if (!m_previewOnly && source.m_fullSource)
      m_fullSource = std::make_shared<ImageBuffer>(source.m_fullSource->clone());
    m_fullWidth = source.m_fullWidth;
    m_fullHeight = source.m_fullHeight;
    m_displayProfile = source.m_displayProfile;
  }
  m_loadParams = std::move(loadParams);
  m_iso = -1;
  m_cameraName.clear();
  m_rawWhiteBalanceReported = false;
  m_noFlash = false;
  std::lock_guard<std::mutex> lock(m_lock);
  makeDisplayCopiesLocked();
}

// The path, preview limit, display profile and mode flags survive. A correction still running
// keeps its source and session alive through its own pointers, but its publish is refused because
// the current source is now null.
void WorkingImages::clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_session.reset();
  m_loadParams.reset();
  m_previewApplied.reset();
  m_fullApplied.reset();
  m_previewCheckpoint.reset();
  m_detection = VTLDetector{};
  m_fullSource.reset();
  m_previewSource.reset();
  m_fullOriginal.release();
  m_previewOriginal.release();
  m_fullCorrected.release();
  m_previewCorrected.release();
  m_iso = -1;
  m_noFlash = false;
  m_cameraName.clear();
  m_rawWhiteBalanceReported = false;
  m_fullWidth = 0;
  m_fullHeight = 0;
  m_rawEngine.reset();
}

// The flag changes under the same lock as the drop, so displayLocked() cannot pick a full-size
// copy that has just been released. A full-size correction in progress finds its source gone and
// is not published.
void WorkingImages::enterPreviewOnly() {
  std::lock_guard<std::mutex> lock(m_lock);
  dropFullSizeLocked();
  m_fullApplied.reset();
  m_previewOnly = true;
}

// After a drop and until the reload, a full-size request selects the released copies, so
// copy(true, true, out) returns -1 instead of giving the preview.
void WorkingImages::leavePreviewOnly() {
  m_previewOnly = false;
  m_precalc = false;
}

std::string WorkingImages::loadedPath() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_loadedPath;
}

int WorkingImages::previewMax() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_previewMax;
}

bool WorkingImages::holdsFullSize() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_fullSource != nullptr || m_fullOriginal.hasPixels() || m_fullCorrected.hasPixels();
}

std::shared_ptr<EngineSession> WorkingImages::session() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_session;
}

AnalysisSource WorkingImages::analysisSource(std::shared_ptr<ImageBuffer> &full,
                                             std::shared_ptr<ImageBuffer> &preview) {
  AnalysisSource source;
  std::lock_guard<std::mutex> lock(m_lock);
  full = m_fullSource;
  preview = m_previewSource;
  source.iso = m_iso;
  source.cameraName = m_cameraName;
  source.noFlash = m_noFlash;
  // The faces stay with the load parameters, which only a reload (after the analysis) replaces.
  if (m_loadParams && !m_loadParams->faces().empty()) {
    source.userFaces = m_loadParams->faces().data();
    source.userFaceCount = static_cast<int>(m_loadParams->faces().size());
  }
  return source;
}

void WorkingImages::finishAnalysis(std::unique_ptr<EngineSession> session) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_session = std::move(session);
  // The faces of a preview-only image were found on its full size: a 4:2:0 copy of it, held only for
  // face changes, would cost each open photo more than its preview. A RAW development is not repeated.
  m_faceRereads = m_previewOnly && !m_precalc && !m_rawEngine;
  if (m_previewOnly)
    dropFullSizeLocked();
  // m_faceRereads has to be set before this call, which does nothing while it is false. The lock
  // order is m_lock, then the faces' lock, as in facePicture(); taking them the other way round
  // elsewhere could deadlock.
  if (m_faceRereads && m_session)
    afterFaceChange(*m_session);
}

// The locks cover the decision and the copy of the path; the slow file read runs without them, so
// readers of the display copies are not held up. After a reread the descriptor refers to the
// pixels in reread, which the caller must keep as long as it uses the descriptor.
ImageDescriptor WorkingImages::facePicture(EngineSession &session, ImageBuffer &reread) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    SessionFaces &faces = session.faceState();
    const std::lock_guard<std::mutex> guard(faces.lock);
    // The display copy is described directly here, since describe() would lock m_lock a second
    // time and std::mutex is not recursive.
    if (!m_faceRereads || !faces.pixels.empty())
      return describeDisplayImage(displayLocked(true, true));
    path = m_loadedPath;
  }
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult result;
  if (readImageFile(path, request, result) && result.full8.hasPixels()) {
    reread = std::move(result.full8);
    return describeImage(reread);
  }
  // The file went: the preview is all there is.
  return describe(true, true);
}

// Does not take m_lock, because finishAnalysis() calls it with that lock held.
void WorkingImages::afterFaceChange(EngineSession &session) {
  if (!m_faceRereads)
    return;
  SessionFaces &faces = session.faceState();
  const std::lock_guard<std::mutex> guard(faces.lock);
  faces.releasePicture();
}

// One lock covers the reads, so source, session, detection and checkpoint belong together. On
// false, out is partly filled and must not be used as a start.
bool WorkingImages::startCorrection(bool full, const EngineParamStack &stack, bool forceAnalysis,
                                    CorrectionStart &out) {
  std::lock_guard<std::mutex> lock(m_lock);
  out.source = full ? m_fullSource : m_previewSource;
  out.session = m_session;
  out.iso = m_iso;
  out.cameraName = m_cameraName;
  if (!out.source || !out.source->hasPixels() || !out.session)
    return false;
  const EngineParamStack *last = full ? m_fullApplied.get() : m_previewApplied.get();
  out.sameAsApplied = last != nullptr && *last == stack;
  out.correctedBefore = last != nullptr;
  // The request goes into the stored detection, not just the copy handed out. If this correction
  // is never published, the next one still sees it; a publish replaces it with the detection it
  // brings.
  if (forceAnalysis) {
    m_detection.forceAnalysis = true;
    m_detection.backgroundValid = false;
  }
  out.detection = m_detection;
  out.checkpoint = full ? nullptr : m_previewCheckpoint;
  out.facesRevision = m_facesRevision.load();
  return true;
}

bool WorkingImages::publishCorrection(bool full, const std::shared_ptr<ImageBuffer> &source,
                                      const ImageBuffer &display, const EngineParamStack &stack,
                                      const VTLDetector &detection,
                                      std::shared_ptr<const LayerCheckpoint> checkpoint) {
  std::lock_guard<std::mutex> lock(m_lock);
  // A reload or a switch to preview-only mode meanwhile makes this result stale.
  const std::shared_ptr<ImageBuffer> &current = full ? m_fullSource : m_previewSource;
  // Comparing addresses is enough: the caller still holds source, so its memory cannot be reused
  // for a newer image.
  if (current != source)
    return false;
  ImageBuffer &corrected = full ? m_fullCorrected : m_previewCorrected;
  if (!copyDisplayImage(display, corrected))
    return false;
  noteAppliedLocked(full, stack, detection, std::move(checkpoint));
  return true;
}

bool WorkingImages::publishPreviewCorrection(const std::shared_ptr<ImageBuffer> &source,
                                             const ImageBuffer &working, const EngineParamStack &stack,
                                             const VTLDetector &detection,
                                             std::shared_ptr<const LayerCheckpoint> checkpoint) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_previewSource != source)
    return false;
  // The display copy keeps its block, as handed-out descriptors expect.
  if (!makeDisplayImage(working, m_displayProfile, m_previewCorrected))
    return false;
  noteAppliedLocked(false, stack, detection, std::move(checkpoint));
  return true;
}

// The record is created by the first publish after load() or clear() and overwritten by later
// ones; while it is null, startCorrection() reports correctedBefore as false. Both sizes share one
// detection, so the last publish wins.
void WorkingImages::noteAppliedLocked(bool full, const EngineParamStack &stack, const VTLDetector &detection,
                                      std::shared_ptr<const LayerCheckpoint> checkpoint) {
  std::unique_ptr<EngineParamStack> &last = full ? m_fullApplied : m_previewApplied;
  if (!last)
    last = std::make_unique<EngineParamStack>(stack.count());
  last->copyFrom(stack);
  m_detection = detection;
  if (!full)
    m_previewCheckpoint = std::move(checkpoint);
}

void WorkingImages::noteFacesChanged() {
  ++m_facesRevision;
}

ImageDescriptor WorkingImages::describe(bool original, bool fullRes) {
  std::lock_guard<std::mutex> lock(m_lock);
  return describeDisplayImage(displayLocked(original, fullRes));
}

int WorkingImages::copy(bool original, bool fullRes, ImageBuffer &out) {
  std::lock_guard<std::mutex> lock(m_lock);
  const ImageBuffer &image = displayLocked(original, fullRes);
  if (!image.hasPixels())
    return -1;
  out = image.clone();
  return out.hasPixels() ? 0 : -1;
}

ProfileBytes WorkingImages::displayProfile() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_displayProfile;
}

// Null bytes or size 0 leave the profile empty. Existing display copies are not converted again;
// the new profile is used from the next load or preview publish on.
void WorkingImages::setDisplayProfile(const std::uint8_t *bytes, std::size_t size) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_displayProfile.clear();
  if (bytes != nullptr && size > 0)
    m_displayProfile.data.assign(bytes, bytes + size);
}

bool WorkingImages::rawWhiteBalance(int *tint, int *temperature) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_rawWhiteBalanceReported)
    return false;
  if (tint != nullptr)
    *tint = m_rawTint;
  if (temperature != nullptr)
    *temperature = m_rawTemperature;
  return true;
}

// The texts are appended to what camera and lens already hold. RAW texts with an unknown size
// (m_fullWidth 0) still give 0, and fullWidth and fullHeight are then left untouched.
int WorkingImages::sourceInfo(bool *isRaw, std::string *camera, std::string *lens, int *fullWidth,
                              int *fullHeight) {
  if (isRaw != nullptr)
    *isRaw = false;
  std::lock_guard<std::mutex> lock(m_lock);
  bool rawTexts = false;
  if (m_rawEngine) {
    std::string makeAndModel;
    std::string lensName;
    if (m_rawEngine->cameraAndLens(&makeAndModel, &lensName)) {
      rawTexts = true;
      if (camera != nullptr)
        camera->append(makeAndModel);
      if (lens != nullptr)
        lens->append(lensName);
      if (isRaw != nullptr)
        *isRaw = true;
    }
  }
  if (m_fullWidth < 1)
    return rawTexts ? 0 : -1;
  if (fullWidth != nullptr)
    *fullWidth = m_fullWidth;
  if (fullHeight != nullptr)
    *fullHeight = m_fullHeight;
  return 0;
}

int WorkingImages::histograms(std::uint8_t out[4][256], const CropFrame *crop, bool original) {
  std::lock_guard<std::mutex> lock(m_lock);
  const ImageDescriptor image = describeDisplayImage(original ? m_previewOriginal : m_previewCorrected);
  if (image.isEmpty())
    return -1;
  PixelRect region{0, 0, image.width, image.height};
  if (crop != nullptr)
    region = cropRegion(*crop, image.width, image.height);
  computeHistograms(image, region, out);
  return 0;
}

// The record pointer leads into the session's own storage, so it must not outlive the session;
// holding session() meanwhile keeps that alive. A session without records gives 0 and a null
// pointer.
int WorkingImages::faceRects(const EngineFaceRecord **records, int *count) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_session)
    return -1;
  if (records != nullptr)
    *records = m_session->faeFaces().empty() ? nullptr : m_session->faeFaces().data();
  if (count != nullptr)
    *count = m_session->faeFaceCount();
  return 0;
}

int WorkingImages::fingerprint(std::string *out) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_session)
    return -1;
  if (out != nullptr)
    out->append(m_session->fingerprint());
  return 0;
}

// m_displayProfile must be set before this runs. The corrected copies start equal to the
// originals, so a request for the corrected picture has an image before the first correction.
void WorkingImages::makeDisplayCopiesLocked() {
  if (m_previewSource && m_previewSource->hasPixels()) {
    makeDisplayImage(*m_previewSource, m_displayProfile, m_previewOriginal);
    copyDisplayImage(m_previewOriginal, m_previewCorrected);
  }
  // A preview-only platform shows its preview only; its full size serves the analysis and then goes.
  if (!m_previewOnly && m_fullSource && m_fullSource->hasPixels()) {
    makeDisplayImage(*m_fullSource, m_displayProfile, m_fullOriginal);
    copyDisplayImage(m_fullOriginal, m_fullCorrected);
  }
}

const ImageBuffer &WorkingImages::displayLocked(bool original, bool fullRes) const {
  const bool full = fullRes && !m_previewOnly;
  return full ? (original ? m_fullOriginal : m_fullCorrected)
              : (original ? m_previewOriginal : m_previewCorrected);
}

// Width and height stay, so sourceInfo() still reports the full size. Workers holding the
// full-size source keep its pixels until they let go of it.
void WorkingImages::dropFullSizeLocked() {
  m_fullSource.reset();
  m_fullOriginal.release();
  m_fullCorrected.release();
}
