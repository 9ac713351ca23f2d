#include "platform/vtlplatformwin.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/engine/analysisjob.h"
#include "platform/engine/enginefacerecord.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/nofaceengineadapter.h"
#include "platform/io/imagereader.h"
#include "platform/looks/lookregistry.h"
#include "platform/pipeline/correctionpipeline.h"
#include "platform/pipeline/displayimage.h"
#include "platform/pipeline/filecorrection.h"
#include "platform/pipeline/maskoverlay.h"
#include "platform/pipeline/tonecurves.h"
#include "platform/raw/rawenginedecoder.h"
#include "platform/raw/vtlrawengine.h"

namespace {

// The process's first thread has the process id as its thread id.
bool onFirstThread() {
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

std::unique_ptr<EngineParamStack> stackFromView(const EngineView *view) {
  auto stack = std::make_unique<EngineParamStack>(4);
  if (view != nullptr)
    stack->assignFromView(*view);
  return stack;
}

} // namespace

VTLPlatformWin::VTLPlatformWin() = default;

VTLPlatformWin::~VTLPlatformWin() = default;

bool VTLPlatformWin::initialise(const std::string &appId, const std::string &pluginFolder,
                                const std::string &tempFolder, const std::string &looksFolder,
                                bool lowResOnly, bool lowResPrecalc) {
  m_appId = appId;
  m_pluginFolder = pluginFolder;
  m_tempFolder = tempFolder;
  m_looksFolder = looksFolder;
  m_loadedPath.clear();
  m_previewMax = 1200;
  m_lowResOnly = lowResOnly;
  m_lowResPrecalc = lowResOnly && lowResPrecalc;
  m_singleThreaded = false;
  const bool loaded = m_libraries.load(pluginFolder);
  m_faces = std::make_unique<NoFaceEngineAdapter>();
  readWholeFile(profileFilePath(pluginFolder, ProPhotoProfileId), m_outputProfile1);
  readWholeFile(profileFilePath(pluginFolder, AdobeRgbProfileId), m_outputProfile2);
  m_correctionWorker = std::make_unique<CorrectionWorker>(
      [this](CorrectionRequest &request) { runCorrection(request.stack(), nullptr, true, &request); });
  m_looks = std::make_unique<LookRegistry>(pluginFolder, looksFolder);
  m_looks->scanLookFolders(false);
  m_looks->scanLookFolders(true);
  return loaded;
}

void VTLPlatformWin::cloneImageFrom(VTLPlatformWin &source) {
  // The source's analysis turns its working images into the red-eye channel order for a while.
  source.m_analysisWorker.wait();
  {
    std::lock_guard<std::mutex> lock(source.m_imagesLock);
    m_loadedPath = source.m_loadedPath;
    if (source.m_previewSource)
      m_previewSource = std::make_shared<ImageBuffer>(source.m_previewSource->clone());
    if (!m_lowResOnly && source.m_fullSource)
      m_fullSource = std::make_shared<ImageBuffer>(source.m_fullSource->clone());
    m_fullWidth = source.m_fullWidth;
    m_fullHeight = source.m_fullHeight;
    m_displayProfile = source.m_displayProfile;
  }
  m_loadParams = stackFromView(nullptr);
  m_iso = -1;
  m_cameraName.clear();
  m_noFlash = false;
  {
    std::lock_guard<std::mutex> lock(m_imagesLock);
    makeDisplayCopiesLocked();
  }
  startAnalysis();
}

// --- workers ---------------------------------------------------------------------------------------

void VTLPlatformWin::stopWorkers() {
  m_analysisWorker.wait();
  if (m_correctionWorker) {
    m_correctionWorker->stop();
    m_correctionWorker->wait();
  }
}

void VTLPlatformWin::reset() {
  stopWorkers();
  std::lock_guard<std::mutex> lock(m_imagesLock);
  m_session.reset();
  m_loadParams.reset();
  m_previewApplied.reset();
  m_fullApplied.reset();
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
  m_fullWidth = 0;
  m_fullHeight = 0;
  m_rawEngine.reset();
}

void VTLPlatformWin::runAnalysis() {
  AnalysisSource source;
  std::shared_ptr<ImageBuffer> full;
  std::shared_ptr<ImageBuffer> preview;
  {
    std::lock_guard<std::mutex> lock(m_imagesLock);
    full = m_fullSource;
    preview = m_previewSource;
    source.iso = m_iso;
    source.cameraName = m_cameraName;
    source.noFlash = m_noFlash;
    if (m_loadParams && !m_loadParams->faces().empty()) {
      source.userFaces = m_loadParams->faces().data();
      source.userFaceCount = static_cast<int>(m_loadParams->faces().size());
    }
  }
  source.fullSource = full.get();
  source.previewSource = preview.get();
  source.analysePreview = m_lowResPrecalc.load() || !full;
  std::unique_ptr<EngineSession> session;
  if (preview)
    runAnalysisJob(m_libraries, source, session);
  std::lock_guard<std::mutex> lock(m_imagesLock);
  m_session = std::move(session);
  if (m_lowResOnly) {
    m_fullSource.reset();
    m_fullOriginal.release();
    m_fullCorrected.release();
  }
}

void VTLPlatformWin::startAnalysis() {
  if (!onFirstThread() || !m_analysisWorker.start([this] { runAnalysis(); }))
    runAnalysis();
}

// --- loading and image access ----------------------------------------------------------------------

void VTLPlatformWin::makeDisplayCopiesLocked() {
  if (m_previewSource && m_previewSource->hasPixels()) {
    makeDisplayImage(*m_previewSource, m_displayProfile, m_previewOriginal);
    copyDisplayImage(m_previewOriginal, m_previewCorrected);
  }
  if (m_fullSource && m_fullSource->hasPixels()) {
    makeDisplayImage(*m_fullSource, m_displayProfile, m_fullOriginal);
    copyDisplayImage(m_fullOriginal, m_fullCorrected);
  }
}

int VTLPlatformWin::loadImage(const char *pathUtf8, const EngineView *view, int previewMax, const float *,
                              void *rawLibrary, const VTLRAWParams *rawParams) {
  reset();
  if (pathUtf8 == nullptr)
    return -1;
  bool read = false;
  {
    std::lock_guard<std::mutex> lock(m_imagesLock);
    m_loadParams = stackFromView(view);
    m_previewApplied.reset();
    m_fullApplied.reset();
    ImageReadRequest request;
    request.previewMax = previewMax > 0 ? previewMax : 1200;
    request.wantPreview = true;
    request.wantFull8 = true;
    request.previewOnly = m_lowResOnly;
    request.precalc = m_lowResPrecalc;
    // Other names than the standard ones are offered to the RAW library first.
    VTLRAWParams settings = rawParams != nullptr ? *rawParams : VTLRAWParams{};
    std::unique_ptr<RawEngineDecoder> raw;
    if (rawLibrary != nullptr && !isStandardImageExtension(pathUtf8)) {
      raw = std::make_unique<RawEngineDecoder>(rawLibrary, rawParams != nullptr ? &settings : nullptr,
                                               m_lowResOnly && m_lowResPrecalc);
      request.raw = raw.get();
    }
    ImageReadResult result;
    read = readImageFile(pathUtf8, request, result);
    if (raw)
      m_rawEngine = raw->takeEngine();
    m_loadedPath = pathUtf8;
    m_previewMax = request.previewMax;
    if (read) {
      m_fullWidth = result.fullWidth;
      m_fullHeight = result.fullHeight;
      m_iso = result.iso;
      m_noFlash = result.noFlash;
      m_cameraName = result.cameraText;
      m_previewSource = std::make_shared<ImageBuffer>(std::move(result.preview));
      if (result.full8.hasPixels())
        m_fullSource = std::make_shared<ImageBuffer>(std::move(result.full8));
      makeDisplayCopiesLocked();
    }
  }
  if (!read)
    return -1;
  startAnalysis();
  return 0;
}

bool VTLPlatformWin::holdsFullSizeImages() {
  m_analysisWorker.wait();
  std::lock_guard<std::mutex> lock(m_imagesLock);
  return m_fullSource != nullptr || m_fullOriginal.hasPixels() || m_fullCorrected.hasPixels();
}

int VTLPlatformWin::loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *, const char *) {
  return -1;
}

int VTLPlatformWin::getImage(ImageDescriptor *out, bool original, bool fullRes) {
  if (out == nullptr)
    return -1;
  std::lock_guard<std::mutex> lock(m_imagesLock);
  const bool full = fullRes && !m_lowResOnly;
  const ImageBuffer &image = full ? (original ? m_fullOriginal : m_fullCorrected)
                                  : (original ? m_previewOriginal : m_previewCorrected);
  *out = describeDisplayImage(image);
  return 0;
}

int VTLPlatformWin::copyImage(bool original, bool fullRes, ImageBuffer &out) {
  std::lock_guard<std::mutex> lock(m_imagesLock);
  const bool full = fullRes && !m_lowResOnly;
  const ImageBuffer &image = full ? (original ? m_fullOriginal : m_fullCorrected)
                                  : (original ? m_previewOriginal : m_previewCorrected);
  if (!image.hasPixels())
    return -1;
  out = image.clone();
  return out.hasPixels() ? 0 : -1;
}

void VTLPlatformWin::setDisplayProfile(const std::uint8_t *bytes, std::size_t size) {
  std::lock_guard<std::mutex> lock(m_imagesLock);
  m_displayProfile.clear();
  if (bytes != nullptr && size > 0)
    m_displayProfile.data.assign(bytes, bytes + size);
}

int VTLPlatformWin::getSourceInfo(bool *isRaw, std::string *camera, std::string *lens, int *fullWidth,
                                  int *fullHeight) {
  if (isRaw != nullptr)
    *isRaw = false;
  std::lock_guard<std::mutex> lock(m_imagesLock);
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

int VTLPlatformWin::getHistograms(std::uint8_t out[4][256], const CropFrame *crop, bool original, int) {
  if (out == nullptr)
    return -1;
  std::lock_guard<std::mutex> lock(m_imagesLock);
  const ImageBuffer &preview = original ? m_previewOriginal : m_previewCorrected;
  const ImageDescriptor image = describeDisplayImage(preview);
  if (image.isEmpty())
    return -1;
  PixelRect region{0, 0, image.width, image.height};
  if (crop != nullptr)
    region = cropRegion(*crop, image.width, image.height);
  computeHistograms(image, region, out);
  return 0;
}

// --- corrections -----------------------------------------------------------------------------------

int VTLPlatformWin::applyCorrections(const EngineView *view, VTLDetector *detector, bool fullRes) {
  if (view == nullptr)
    return 0;
  const std::unique_ptr<EngineParamStack> stack = stackFromView(view);
  runCorrection(*stack, detector, fullRes, nullptr);
  return 0;
}

int VTLPlatformWin::applyCorrectionsAsync(const EngineView *view, VTLProgressCallback callback,
                                          void *context) {
  if (view == nullptr) {
    m_correctionWorker->stop();
    return 0;
  }
  m_correctionWorker->submit(std::make_unique<CorrectionRequest>(stackFromView(view), callback, context));
  return 0;
}

int VTLPlatformWin::commitResult(bool) {
  return 0;
}

void VTLPlatformWin::runCorrection(const EngineParamStack &requested, VTLDetector *detector, bool fullRes,
                                   CorrectionRequest *request) {
  const bool full = fullRes && !m_lowResOnly;
  EngineParamStack stack(requested.count());
  stack.copyFrom(requested);
  m_analysisWorker.wait();

  const unsigned total = 10u * static_cast<unsigned>(stack.activeLayerCount());
  unsigned step = 0;
  bool go = true;
  if (request != nullptr) {
    if (request->hasCallback()) {
      step = 1;
      go = !request->report(0);
    }
    if (go && request->stopRequested())
      go = false;
  }
  const bool recompute = detector != nullptr && detector->forceAnalysis;
  if (go && detector != nullptr)
    *detector = VTLDetector{};

  std::shared_ptr<ImageBuffer> source;
  std::shared_ptr<EngineSession> session;
  VTLDetector stored;
  bool same = false;
  int iso = -1;
  std::string camera;
  {
    std::lock_guard<std::mutex> lock(m_imagesLock);
    source = full ? m_fullSource : m_previewSource;
    session = m_session;
    iso = m_iso;
    camera = m_cameraName;
    if (!source || !source->hasPixels() || !session)
      go = false;
    if (go) {
      const EngineParamStack *last = full ? m_fullApplied.get() : m_previewApplied.get();
      same = last != nullptr && *last == stack && !stack.needsBeautify();
      if (recompute) {
        detector->forceAnalysis = true;
        m_detection.forceAnalysis = true;
        m_detection.backgroundValid = false;
        same = false;
      }
    }
    stored = m_detection;
  }
  if (!go)
    return;
  if (same) {
    if (detector != nullptr) {
      const bool force = detector->forceAnalysis;
      *detector = stored.valid ? stored : VTLDetector{};
      detector->forceAnalysis = force;
    }
    if (request != nullptr)
      request->report(total + 1);
    return;
  }

  ImageBuffer copy = source->clone();
  if (!copy.hasPixels())
    return;
  if (request != nullptr) {
    if (request->report(step++) || request->stopRequested())
      return;
  }

  ImageDescriptor image;
  image.depth = 0;
  image.width = copy.width;
  image.height = copy.height;
  image.stride = copy.stride;
  image.pixelStep = copy.stride < 4 * copy.width ? 3 : 4;
  image.hasAlpha = image.pixelStep == 4;
  image.swapRB = true;
  for (int channel = 0; channel < 3; ++channel)
    image.channels[channel] = copy.pixels + channel;

  // A synchronous correction reports nothing and cannot be stopped.
  const std::atomic<bool> neverStop{false};
  VTLDetector detection = stored;
  LayerRun run;
  run.useLibraries(m_libraries);
  run.looks = m_looks.get();
  run.faces = m_faces.get();
  run.session = session.get();
  run.iso = iso;
  run.cameraModel = camera;
  run.detection = &detection;
  run.original = source->pixels;
  run.report = request != nullptr;
  run.step = step;
  run.total = total;
  run.stop = request != nullptr ? &request->stopFlag() : &neverStop;
  struct Forward {
    static bool progress(unsigned current, unsigned, void *context) {
      return static_cast<CorrectionRequest *>(context)->report(current);
    }
  };
  run.callback = request != nullptr ? &Forward::progress : nullptr;
  run.context = request;
  run.blueFirst = true;
  if (!applyParameterStack(image, stack, run))
    return;
  if (request != nullptr && request->stopRequested())
    return;

  ImageBuffer display;
  ProfileBytes displayProfile;
  {
    std::lock_guard<std::mutex> lock(m_imagesLock);
    displayProfile = m_displayProfile;
  }
  if (!makeDisplayImage(copy, displayProfile, display))
    return;
  copy.release();
  detection.noiseDetected = session->noiseFound(session->noiseModeForPreset(stack.record(0).presetNumber));
  detection.tintDetected = session->abnormalTint(stack.record(0).tintMethod);
  detection.valid = true;
  {
    std::lock_guard<std::mutex> lock(m_imagesLock);
    // A reload or a switch to preview-only mode meanwhile makes this result stale.
    const std::shared_ptr<ImageBuffer> &current = full ? m_fullSource : m_previewSource;
    if (current != source)
      return;
    ImageBuffer &corrected = full ? m_fullCorrected : m_previewCorrected;
    if (!copyDisplayImage(display, corrected))
      return;
    std::unique_ptr<EngineParamStack> &last = full ? m_fullApplied : m_previewApplied;
    if (!last)
      last = std::make_unique<EngineParamStack>(stack.count());
    last->copyFrom(stack);
    m_detection = detection;
  }
  if (detector != nullptr) {
    const bool force = detector->forceAnalysis;
    *detector = detection;
    detector->forceAnalysis = force;
  }
  if (request != nullptr)
    request->report(total);
}

// --- faces, looks, curves --------------------------------------------------------------------------

int VTLPlatformWin::getBeautifyFaces(VTL_FACE **faces, int *count) {
  m_analysisWorker.wait();
  if (faces != nullptr)
    *faces = nullptr;
  if (count != nullptr)
    *count = 0;
  // The beautification faces come from the face engine, which is not built in yet.
  return -1;
}

int VTLPlatformWin::getFaeFaceRects(const EngineFaceRecord **records, int *count) {
  m_analysisWorker.wait();
  std::lock_guard<std::mutex> lock(m_imagesLock);
  if (!m_session)
    return -1;
  if (records != nullptr)
    *records = m_session->faeFaces().empty() ? nullptr : m_session->faeFaces().data();
  if (count != nullptr)
    *count = m_session->faeFaceCount();
  return 0;
}

int VTLPlatformWin::setBeautifyFace(const VTL_FACE *) {
  stopWorkers();
  // Face retouching needs the face engine, which is not built in yet.
  return -1;
}

int VTLPlatformWin::addBeautifyFaces(const VTL_FACE *, int) {
  stopWorkers();
  return -1;
}

int VTLPlatformWin::redetectBeautifyFaces() {
  stopWorkers();
  return -1;
}

std::vector<std::string> &VTLPlatformWin::getCustomLutNames(std::vector<std::string> &out) {
  const std::vector<std::string> names = m_looks->customLutNames();
  out.insert(out.end(), names.begin(), names.end());
  return out;
}

int VTLPlatformWin::getCurvePoints(std::uint8_t out[1024], const VTLParams *params, int a, int, int, int) {
  if (out == nullptr || params == nullptr)
    return 0;
  const ToneTable table = finishingCurveTable(*params, a);
  for (int offset : {768, 0, 256, 512})
    std::copy(table.begin(), table.end(), out + offset);
  return 0;
}

int VTLPlatformWin::getFingerprint(std::string *out) {
  m_analysisWorker.wait();
  std::lock_guard<std::mutex> lock(m_imagesLock);
  if (!m_session)
    return -1;
  if (out != nullptr)
    out->append(m_session->fingerprint());
  return 0;
}

// --- modes and release -----------------------------------------------------------------------------

int VTLPlatformWin::enterLowResMode() {
  if (m_lowResOnly)
    return 0;
  stopWorkers();
  std::lock_guard<std::mutex> lock(m_imagesLock);
  m_fullSource.reset();
  m_fullOriginal.release();
  m_fullCorrected.release();
  m_fullApplied.reset();
  m_lowResOnly = true;
  return 0;
}

int VTLPlatformWin::leaveLowResMode(void *rawLibrary, const VTLRAWParams *rawParams) {
  if (!m_lowResOnly)
    return 0;
  m_analysisWorker.wait();
  m_lowResOnly = false;
  m_lowResPrecalc = false;
  const std::string path = m_loadedPath;
  return loadImage(path.c_str(), nullptr, m_previewMax, nullptr, rawLibrary, rawParams);
}

void VTLPlatformWin::setSingleThreaded(bool singleThreaded) {
  m_singleThreaded = singleThreaded;
  m_libraries.setSingleThreaded(singleThreaded);
}

void VTLPlatformWin::release() {
  if (!m_released) {
    reset();
    m_analysisWorker.join();
    if (m_correctionWorker)
      m_correctionWorker->shutdown();
    {
      std::lock_guard<std::mutex> lock(m_handedOutLock);
      for (const HandedOut &image : m_handedOut)
        delete[] image.block;
      m_handedOut.clear();
    }
    m_outputProfile1.clear();
    m_outputProfile2.clear();
    m_released = true;
  }
  m_correctionWorker.reset();
  m_looks.reset();
  m_faces.reset();
  m_libraries.release();
  delete this;
}

// --- factory ---------------------------------------------------------------------------------------

IVTLPlatform *VTLPlatform_Create(const char *appId, const char *pluginFolder, const char *tempFolder,
                                 const char *looksFolder, bool lowResOnly, bool lowResPrecalc) {
  auto *platform = new VTLPlatformWin();
  if (!platform->initialise(appId ? appId : "", pluginFolder ? pluginFolder : "",
                            tempFolder ? tempFolder : "", looksFolder ? looksFolder : "", lowResOnly,
                            lowResPrecalc)) {
    platform->release();
    return nullptr;
  }
  return platform;
}

IVTLPlatform *VTLPlatform_CreateLowRes(IVTLPlatform *source, int, bool lowResOnly, bool lowResPrecalc) {
  auto *from = dynamic_cast<VTLPlatformWin *>(source);
  if (from == nullptr)
    return nullptr;
  const bool previewOnly = from->isLowResOnly() || lowResOnly;
  auto *clone = new VTLPlatformWin();
  if (!clone->initialise(from->appId(), from->pluginFolder(), from->tempFolder(), from->looksFolder(),
                         previewOnly, previewOnly && lowResPrecalc)) {
    clone->release();
    return nullptr;
  }
  clone->cloneImageFrom(*from);
  return clone;
}

// --- files, thumbnails and overlays ----------------------------------------------------------------

int VTLPlatformWin::correctFile(const char *sourcePath, const char *targetPath, const EngineView *view, int,
                                const ExportOptions *options, const CropFrame *crop, bool keepOrientation,
                                const char *softwareTag, VTLProgressCallback callback, void *context, int,
                                int, void *rawLibrary, const VTLRAWParams *rawParams) {
  if (sourcePath == nullptr || targetPath == nullptr)
    return -1;
  FileCorrectionContext files;
  files.libraries = &m_libraries;
  files.looks = m_looks.get();
  files.faces = m_faces.get();
  files.pluginFolder = m_pluginFolder;
  files.tempFolder = m_tempFolder;
  files.outputProfile1 = &m_outputProfile1;
  files.outputProfile2 = &m_outputProfile2;
  FileCorrectionTask task;
  task.sourcePath = sourcePath;
  task.targetPath = targetPath;
  task.view = view;
  task.options = options;
  task.crop = crop;
  task.keepOrientation = keepOrientation;
  task.softwareTag = softwareTag != nullptr ? softwareTag : "";
  task.callback = callback;
  task.context = context;
  task.rawLibrary = rawLibrary;
  task.rawParams = rawParams;
  return correctImageFile(files, task);
}

int VTLPlatformWin::correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) {
  return -1;
}

void VTLPlatformWin::handOut(ImageDescriptor *image) {
  std::lock_guard<std::mutex> lock(m_handedOutLock);
  // The block starts at the lowest of the three channel pointers (red first or blue first).
  m_handedOut.push_back({image, std::min({image->channels[0], image->channels[1], image->channels[2]})});
}

int VTLPlatformWin::loadThumbnail(const char *pathUtf8, int size, ImageDescriptor *out, int *orientation,
                                  void *rawLibrary) {
  if (pathUtf8 == nullptr || out == nullptr)
    return -1;
  const std::string extension = imageFileExtension(pathUtf8);
  const auto readStandard = [&]() {
    ImageReadRequest request;
    request.previewMax = 1200;
    request.wantPreview = true;
    request.wantFull8 = false;
    ImageReadResult result;
    if (!readImageFile(pathUtf8, request, result) || !result.preview.hasPixels())
      return false;
    const ImageBuffer &preview = result.preview;
    const std::size_t bytes =
        static_cast<std::size_t>(preview.stride) * static_cast<std::size_t>(preview.height);
    std::uint8_t *block = new (std::nothrow) std::uint8_t[bytes];
    if (block == nullptr)
      return false;
    std::memcpy(block, preview.pixels, bytes);
    *out = ImageDescriptor{};
    out->depth = 0;
    out->width = preview.width;
    out->height = preview.height;
    out->stride = preview.stride;
    out->pixelStep = preview.channels;
    out->hasAlpha = preview.channels > 3;
    out->swapRB = true;
    for (int channel = 0; channel < 3; ++channel)
      out->channels[channel] = block + channel;
    // The reader has turned the picture upright.
    if (orientation != nullptr)
      *orientation = 1;
    return true;
  };
  bool made = false;
  if (extension == ".jpg" || extension == ".jpeg")
    made = readStandard();
  if (!made && rawLibrary != nullptr) {
    int rawOrientation = 1;
    made = loadRawThumbnail(pathUtf8, size, rawLibrary, *out, rawOrientation);
    if (made && orientation != nullptr)
      *orientation = rawOrientation;
  }
  if (!made)
    made = readStandard();
  if (!made)
    return -1;
  handOut(out);
  return 0;
}

int VTLPlatformWin::getMaskOverlays(ImageDescriptor *outFirst, ImageDescriptor *outSecond,
                                    const EngineView *view, int layerA, int layerB, float aspect, int size,
                                    int flag) {
  if (outFirst == nullptr || outSecond == nullptr || view == nullptr || view->masks == nullptr)
    return -1;
  const int count = view->count;
  if (layerA < 0 || layerA >= count || layerB < 0 || layerB >= count || layerA == layerB)
    return -1;
  const int side = clampOverlaySize(size);
  const CropFrame crop = view->cropFrame != nullptr ? *view->cropFrame : CropFrame{};
  const float maskAspect = overlayMaskAspect(crop, aspect);
  ImageDescriptor first;
  ImageDescriptor second;
  if (!renderMaskOverlay(view->masks[layerA], maskAspect, crop, side, flag, false, first))
    return -1;
  if (!renderMaskOverlay(view->masks[layerB], maskAspect, crop, side, flag, true, second)) {
    delete[] first.channels[0];
    return -1;
  }
  *outFirst = first;
  *outSecond = second;
  handOut(outFirst);
  handOut(outSecond);
  return 0;
}

int VTLPlatformWin::releaseImage(ImageDescriptor *image) {
  if (image == nullptr)
    return 0;
  std::lock_guard<std::mutex> lock(m_handedOutLock);
  bool found = false;
  for (auto entry = m_handedOut.begin(); entry != m_handedOut.end();) {
    if (entry->descriptor == image) {
      delete[] entry->block;
      entry = m_handedOut.erase(entry);
      found = true;
    } else {
      ++entry;
    }
  }
  if (found)
    image->channels[0] = image->channels[1] = image->channels[2] = nullptr;
  return 0;
}
