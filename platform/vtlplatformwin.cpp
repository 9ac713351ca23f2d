/*
 * Ties the parts of one working image together: calls are checked here, views become parameter
 * stacks, and the work passes to the image store, the runners, the face adapter or the file
 * corrector. initialise() has to come first, since it makes the parts that later calls use.
 * Loading or cloning an image starts the analysis, and calls that need its outcome wait for it.
 * Loading another image or changing faces stops the workers first, because they share m_images.
 * release() ends the object's life.
 */
#include "platform/vtlplatformwin.h"

#include <algorithm>

#include "platform/base/platformlog.h"
#include "platform/base/processmemory.h"
#include "platform/correctionrunner.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/eyesearchmodule.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/filecorrector.h"
#include "platform/looks/lookregistry.h"
#include "platform/pipeline/correctionrequest.h"
#include "platform/pipeline/tonecurves.h"

namespace {

// A null view still gives a stack, just one with nothing assigned to it, so callers need no null
// check of their own.
std::unique_ptr<EngineParamStack> stackFromView(const EngineView *view) {
  auto stack = std::make_unique<EngineParamStack>(4);
  if (view != nullptr)
    stack->assignFromView(*view);
  return stack;
}

// Marks the session's beautify faces changed once a call that changes them has ended, so that no
// correction that started before the change passes its pixels on as current.
struct FacesChange {
  explicit FacesChange(WorkingImages &images) : m_images(images) {}
  ~FacesChange() { m_images.noteFacesChanged(); }
  FacesChange(const FacesChange &) = delete;
  FacesChange &operator=(const FacesChange &) = delete;
  WorkingImages &m_images;
};

} // namespace

VTLPlatformWin::VTLPlatformWin() : m_analysis(m_libraries, m_images) {}

VTLPlatformWin::~VTLPlatformWin() = default;

// A failed library load does not cut the set-up short: the other parts are still made, and only
// the result tells the caller.
bool VTLPlatformWin::initialise(const std::string &appId, const std::string &pluginFolder,
                                const std::string &tempFolder, const std::string &looksFolder,
                                bool lowResOnly, bool lowResPrecalc) {
  if (!freedMemoryIsSharedAcrossThreads())
    platformWarning("the malloc arenas could not be limited");
  m_appId = appId;
  m_pluginFolder = pluginFolder;
  m_tempFolder = tempFolder;
  m_looksFolder = looksFolder;
  // Precalculation counts only in preview-only mode, so false and true arrive as false and false.
  m_images.setMode(lowResOnly, lowResOnly && lowResPrecalc);
  m_singleThreaded = false;
  const bool loaded = m_libraries.load(pluginFolder);
  // The face detector places eyes through OpenCV's eye cascade, in a module of the plug-in folder.
  installEyeSearchModule(pluginFolder);
  // The adapter and the look registry are made before the file corrector and the correction
  // runner, which take them as plain pointers and do not own them.
  m_faces = std::make_unique<FaceEngineAdapter>();
  m_analysis.setFaces(m_faces.get());
  m_looks = std::make_unique<LookRegistry>(pluginFolder, looksFolder);
  m_looks->scanLookFolders(false);
  m_looks->scanLookFolders(true);
  m_files =
      std::make_unique<FileCorrector>(m_libraries, m_looks.get(), m_faces.get(), pluginFolder, tempFolder);
  m_corrections =
      std::make_unique<CorrectionRunner>(m_libraries, m_looks.get(), m_faces.get(), m_images, m_analysis);
  return loaded;
}

void VTLPlatformWin::cloneImageFrom(VTLPlatformWin &source) {
  // The source's analysis turns its working images into the red-eye channel order for a while.
  source.m_analysis.wait();
  // The copy gets a stack with no view assigned, and the analysis starts only once the copy is in
  // place.
  m_images.takeCopyOf(source.m_images, stackFromView(nullptr));
  m_analysis.start();
}

void VTLPlatformWin::stopWorkers() {
  m_analysis.wait();
  if (m_corrections)
    m_corrections->stopAndWait();
}

// The workers share m_images, so they have to be at rest before it is cleared.
void VTLPlatformWin::reset() {
  stopWorkers();
  m_images.clear();
  if (m_corrections)
    m_corrections->dropSpares();
}

// The old image is dropped before the path is looked at, so a call that fails with -1 leaves no
// earlier image behind. A result of 0 means loaded, not analysed: the analysis has only been
// started.
int VTLPlatformWin::loadImage(const char *pathUtf8, const EngineView *view, int previewMax, const float *,
                              void *rawLibrary, const VTLRAWParams *rawParams) {
  reset();
  if (pathUtf8 == nullptr)
    return -1;
  if (!m_images.load(pathUtf8, stackFromView(view), previewMax, rawLibrary, rawParams))
    return -1;
  m_analysis.start();
  return 0;
}

bool VTLPlatformWin::holdsFullSizeImages() {
  m_analysis.wait();
  return m_images.holdsFullSize();
}

void VTLPlatformWin::setEditing(bool editing) {
  if (m_corrections)
    m_corrections->setEditing(editing);
}

std::size_t VTLPlatformWin::spareBytes() {
  return m_corrections ? m_corrections->spareBytes() : 0;
}

int VTLPlatformWin::loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *, const char *) {
  return -1;
}

int VTLPlatformWin::getImage(ImageDescriptor *out, bool original, bool fullRes) {
  if (out == nullptr)
    return -1;
  *out = m_images.describe(original, fullRes);
  return 0;
}

int VTLPlatformWin::copyImage(bool original, bool fullRes, ImageBuffer &out) {
  return m_images.copy(original, fullRes, out);
}

void VTLPlatformWin::setDisplayProfile(const std::uint8_t *bytes, std::size_t size) {
  m_images.setDisplayProfile(bytes, size);
}

int VTLPlatformWin::getSourceInfo(bool *isRaw, std::string *camera, std::string *lens, int *fullWidth,
                                  int *fullHeight) {
  return m_images.sourceInfo(isRaw, camera, lens, fullWidth, fullHeight);
}

bool VTLPlatformWin::getRawWhiteBalance(int *tint, int *temperature) {
  return m_images.rawWhiteBalance(tint, temperature);
}

// The array parameter is really a pointer to rows of 256 bytes, which is why it can be null.
int VTLPlatformWin::getHistograms(std::uint8_t out[4][256], const CropFrame *crop, bool original, int) {
  if (out == nullptr)
    return -1;
  return m_images.histograms(out, crop, original);
}

// The stack lives only for this call and is lent to the runner by reference. The result is 0
// whether or not a view was given, so it says nothing about the correction.
int VTLPlatformWin::applyCorrections(const EngineView *view, VTLDetector *detector, bool fullRes) {
  if (view == nullptr)
    return 0;
  const std::unique_ptr<EngineParamStack> stack = stackFromView(view);
  m_corrections->correct(*stack, detector, fullRes);
  return 0;
}

// A null view is the request to stop. Otherwise the request owns its stack and passes to the
// runner, so the view is read here and not kept by this method; 0 means handed over, not finished.
int VTLPlatformWin::applyCorrectionsAsync(const EngineView *view, VTLProgressCallback callback,
                                          void *context) {
  if (view == nullptr) {
    m_corrections->stop();
    return 0;
  }
  m_corrections->submit(std::make_unique<CorrectionRequest>(stackFromView(view), callback, context));
  return 0;
}

int VTLPlatformWin::commitResult(bool) {
  return 0;
}

// Both outputs are optional, and those given are written on failure too, as null and 0. A list
// that is found but empty counts as not found and gives -1. The list is the adapter's own pointer,
// not a copy made here.
int VTLPlatformWin::getBeautifyFaces(VTL_FACE **faces, int *count) {
  m_analysis.wait();
  VTL_FACE *list = nullptr;
  int listCount = 0;
  const std::shared_ptr<EngineSession> session = m_images.session();
  const bool found = session && m_faces->getBeautifyFaces(session.get(), &list, &listCount) && listCount > 0;
  if (faces != nullptr)
    *faces = found ? list : nullptr;
  if (count != nullptr)
    *count = found ? listCount : 0;
  return found ? 0 : -1;
}

// The change itself is made while the caller evaluates the second argument, before this body runs.
// The analysis and afterFaceChange() follow even when it failed, so changed false with a good
// analysis still gives -1.
int VTLPlatformWin::analyseChangedFaces(EngineSession &session, bool changed) {
  // The faces are analysed on the full size they were found on.
  ImageBuffer reread;
  const ImageDescriptor original = m_images.facePicture(session, reread);
  const bool analysed = m_faces->analyseFaces(&session, true, original, true);
  m_images.afterFaceChange(session);
  return changed && analysed ? 0 : -1;
}

int VTLPlatformWin::getFaeFaceRects(const EngineFaceRecord **records, int *count) {
  m_analysis.wait();
  return m_images.faceRects(records, count);
}

int VTLPlatformWin::setBeautifyFace(const VTL_FACE *face) {
  stopWorkers();
  // Declared ahead of the checks, so the change is noted on the early -1 as well, and otherwise
  // only after the new analysis has ended.
  const FacesChange change(m_images);
  const std::shared_ptr<EngineSession> session = m_images.session();
  if (face == nullptr || !session)
    return -1;
  return analyseChangedFaces(*session, m_faces->setBeautifyFace(session.get(), *face));
}

int VTLPlatformWin::addBeautifyFaces(const VTL_FACE *faces, int count) {
  stopWorkers();
  const FacesChange change(m_images);
  const std::shared_ptr<EngineSession> session = m_images.session();
  if (faces == nullptr || count <= 0 || !session)
    return -1;
  return analyseChangedFaces(*session, m_faces->addBeautifyFaces(session.get(), faces, count));
}

// Starts over with a new face engine instead of reusing the old one. The old configurations and
// engine are gone before the new engine is asked for, so a failure there gives -1 without bringing
// them back.
int VTLPlatformWin::redetectBeautifyFaces() {
  stopWorkers();
  const FacesChange change(m_images);
  const std::shared_ptr<EngineSession> session = m_images.session();
  if (!session)
    return -1;
  SessionFaces &state = session->faceState();
  m_faces->releaseFaces(session.get());
  state.configurations.clear();
  FaceEngine_Destroy(state.engine);
  // Cleared between destroy and create, so that a create which writes nothing leaves null here and
  // not a pointer to the destroyed engine.
  state.engine = nullptr;
  if (FaceEngine_Create(&state.engine) != FaceStatus_Ok)
    return -1;
  ImageBuffer reread;
  const ImageDescriptor original = m_images.facePicture(*session, reread);
  const bool found = m_faces->redetectFaces(session.get(), original, true);
  return analyseChangedFaces(*session, found);
}

// Appends to what the caller's vector already holds, so calling twice with the same vector lists
// the names twice.
std::vector<std::string> &VTLPlatformWin::getCustomLutNames(std::vector<std::string> &out) {
  const std::vector<std::string> names = m_looks->customLutNames();
  out.insert(out.end(), names.begin(), names.end());
  return out;
}

int VTLPlatformWin::getCurvePoints(std::uint8_t out[1024], const VTLParams *params, int a, int, int, int) {
  if (out == nullptr || params == nullptr)
    return 0;
  const ToneTable table = finishingCurveTable(*params, a);
  // One table fills all four blocks of 256 bytes; the block at 768 ends at 1023, the last byte of
  // out, so a longer table would run past the end.
  for (int offset : {768, 0, 256, 512})
    std::copy(table.begin(), table.end(), out + offset);
  return 0;
}

int VTLPlatformWin::getFingerprint(std::string *out) {
  m_analysis.wait();
  return m_images.fingerprint(out);
}

int VTLPlatformWin::enterLowResMode() {
  // Already in the mode, so running workers are left alone.
  if (m_images.isPreviewOnly())
    return 0;
  stopWorkers();
  m_images.enterPreviewOnly();
  return 0;
}

int VTLPlatformWin::leaveLowResMode(void *rawLibrary, const VTLRAWParams *rawParams) {
  if (!m_images.isPreviewOnly())
    return 0;
  m_analysis.wait();
  m_images.leavePreviewOnly();
  // Kept in a string of its own, because loadImage() clears the images before it reads the path.
  // The reload passes no view, so it starts from a stack with nothing assigned, and if it fails
  // the old image is gone.
  const std::string path = m_images.loadedPath();
  return loadImage(path.c_str(), nullptr, m_images.previewMax(), nullptr, rawLibrary, rawParams);
}

void VTLPlatformWin::setSingleThreaded(bool singleThreaded) {
  m_singleThreaded = singleThreaded;
  m_libraries.setSingleThreaded(singleThreaded);
}

// The object deletes itself, so the caller's pointer is dead afterwards. Workers are stopped and
// joined before anything they use is freed, and the runner goes before the looks and faces it
// points to.
void VTLPlatformWin::release() {
  if (!m_released) {
    reset();
    m_analysis.join();
    if (m_corrections)
      m_corrections->shutdown();
    m_handedOut.freeAll();
    // Frees the output profiles.
    m_files.reset();
    m_released = true;
  }
  m_corrections.reset();
  m_looks.reset();
  m_faces.reset();
  m_libraries.release();
  delete this;
}

int VTLPlatformWin::correctFile(const char *sourcePath, const char *targetPath, const EngineView *view, int,
                                const ExportOptions *options, const CropFrame *crop, bool keepOrientation,
                                const char *softwareTag, VTLProgressCallback callback, void *context, int,
                                int, void *rawLibrary, const VTLRAWParams *rawParams) {
  std::string error;
  const int result = m_files->correct(sourcePath, targetPath, view, options, crop, keepOrientation,
                                      softwareTag, callback, context, rawLibrary, rawParams, &error);
  // Taken only to store the outcome, so the lock is not held during the correction itself. Success
  // empties the text, and a failure without one is stored as "unknown failure". With several
  // corrections at once, the last to end sets it.
  const std::lock_guard<std::mutex> guard(m_fileErrorMutex);
  m_lastFileError = result == 0 ? std::string() : (error.empty() ? std::string("unknown failure") : error);
  return result;
}

// The copy is made while the lock is held, so a correction ending on another thread cannot change
// the text during the read.
std::string VTLPlatformWin::lastCorrectFileError() {
  const std::lock_guard<std::mutex> guard(m_fileErrorMutex);
  return m_lastFileError;
}

int VTLPlatformWin::correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) {
  return -1;
}

int VTLPlatformWin::loadThumbnail(const char *pathUtf8, int size, ImageDescriptor *out, int *orientation,
                                  void *rawLibrary) {
  return m_handedOut.loadThumbnail(pathUtf8, size, out, orientation, rawLibrary);
}

int VTLPlatformWin::getMaskOverlays(ImageDescriptor *outFirst, ImageDescriptor *outSecond,
                                    const EngineView *view, int layerA, int layerB, float aspect, int size,
                                    int flag) {
  return m_handedOut.maskOverlays(outFirst, outSecond, view, layerA, layerB, aspect, size, flag);
}

// Takes back what loadThumbnail() and getMaskOverlays() lent out; release() frees the rest.
int VTLPlatformWin::releaseImage(ImageDescriptor *image) {
  return m_handedOut.giveBack(image);
}
