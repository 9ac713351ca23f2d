#include "platform/engine/enginesession.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/pixelformat.h"
#include "platform/base/scopedstage.h"
#include "workers/workerplaces.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/io/imagefingerprint.h"

namespace {

// The engine's face-detection and measurement mode for VTL_Calc.
const int kCalcFeatureMask = 1;
// Search flags of the red-eye detection.
const int kRedEyeSearchFlags = 0x7000000;
const int kNoiseModeZero = 0;
const int kNoiseModeFive = 5;

// First byte of the first pixel, whatever order the channel pointers are in.
std::uint8_t *firstByte(const ImageDescriptor &image) {
  return std::min({image.channels[0], image.channels[1], image.channels[2]});
}

bool hasAlpha(const ImageDescriptor &image) {
  return imageHasAlpha(image.depth, image.width, image.stride);
}

void writeInt(std::uint8_t *block, std::size_t offset, std::int32_t value) {
  std::memcpy(block + offset, &value, sizeof value);
}

std::int32_t readInt(const std::uint8_t *block, std::size_t offset) {
  std::int32_t value = 0;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

std::int32_t scaled(std::int32_t value, double factor) {
  const double result = std::trunc(static_cast<double>(value) * factor);
  const double low = std::numeric_limits<std::int32_t>::min();
  const double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(result, low, high));
}

void scaleRect(const std::int32_t *source, std::int32_t *target, double factor) {
  for (int i = 0; i < 4; ++i) {
    target[i] = scaled(source[i], factor);
  }
}

RedEyeImageRecord redEyeRecord(const ImageDescriptor &image, bool blueFirst) {
  RedEyeImageRecord record;
  record.width = image.width;
  record.height = image.height;
  record.format = libraryFormat(image.depth, image.width, image.stride, blueFirst);
  record.stride = image.stride;
  record.pixels = firstByte(image);
  return record;
}

// Runs the jobs at the same time, the first on the calling thread, and joins them all; where no thread
// can be started the rest run one after another. The first exception a job threw is thrown on.
void runSideBySide(const std::vector<std::function<void()>> &jobs) {
  std::vector<std::exception_ptr> errors(jobs.size());
  WorkerPlaces places(static_cast<int>(jobs.size()));
  const auto guarded = [&jobs, &errors, &places](std::size_t i) {
    places.settle(static_cast<int>(i));
    try {
      jobs[i]();
    } catch (...) {
      errors[i] = std::current_exception();
    }
    places.leave(static_cast<int>(i));
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  for (; started < jobs.size(); ++started) {
    try {
      threads.emplace_back(guarded, started);
    } catch (const std::system_error &) {
      break;
    }
  }
  if (!jobs.empty())
    guarded(0);
  for (std::size_t i = started; i < jobs.size(); ++i)
    guarded(i);
  for (std::thread &thread : threads)
    thread.join();
  for (const std::exception_ptr &error : errors)
    if (error)
      std::rethrow_exception(error);
}

} // namespace

EngineSession::EngineSession(const CorrectionLibraries &libraries)
    : EngineSession(libraries.entries(), libraries.engine()) {}

EngineSession::EngineSession(const CorrectionEntryPoints &entries, VTL_ENGINE engine)
    : m_entries(entries), m_engine(engine), m_fingerprint(kEmptyFingerprint) {}

EngineSession::~EngineSession() {
  joinFaces();
  releaseResults();
}

bool EngineSession::analyze(const AnalysisRequest &request) {
  joinFaces();
  m_facesError = nullptr;
  m_redEyeOn = request.redEyeOn;
  m_noiseOn = request.noiseOn;
  m_beautifyOn = request.beautifyOn;
  m_iso = request.iso;
  m_cameraName = request.cameraName;
  m_noFlash = request.noFlash;
  m_width = request.analysed.width;
  m_height = request.analysed.height;
  m_fingerprint = imageFingerprint(request.analysed);

  // A session analysed twice keeps nothing of the first run.
  releaseResults();
  m_noiseFound = {false, false};
  m_redEyeDone = false;

  if (request.analysed.isEmpty()) {
    return false;
  }
  // Each step only reads the analysed pixels and fills its own part of the session, so they run at once;
  // only the red-eye search waits for the engine: both search faces on all processors, and side by side
  // they would only compete for them.
  ScopedStage stage("analysis");
  bool engineDone = true;
  std::vector<std::function<void()>> steps;
  const bool redEye = request.redEyeOn && !request.noFlash;
  // A preview left to the analysis is made beside the other steps; its red-eye search waits for the
  // engine's end, so that the search's copies are never held beside the engine's (a search started in
  // the engine's last statistics would make the photo's peak memory depend on when each step ends).
  // A failing engine leaves the preview unsearched.
  const bool previewMade = redEye && request.preview.isEmpty() && request.previewMaker;
  AnalysisRequest withPreview;
  bool engineEnded = !request.engineOn; // under m_pictureLock
  struct Ends {
    EngineSession *session;
    bool *flag;
    ~Ends() {
      {
        const std::lock_guard<std::mutex> lock(session->m_pictureLock);
        *flag = true;
      }
      session->m_pictureTakenChanged.notify_all();
    }
  };
  if (request.engineOn) {
    steps.emplace_back([this, &request, &engineDone, &engineEnded, previewMade, redEye] {
      ScopedStage step("analysis: engine");
      {
        engineDone = false;
        Ends ends{this, &engineEnded};
        engineDone = analyzeEngine(request);
      }
      step.finish();
      if (engineDone && redEye && !previewMade) {
        ScopedStage redEyeStep("analysis: red-eye");
        detectRedEyes(request);
      }
    });
  } else if (redEye && !previewMade) {
    steps.emplace_back([this, &request] {
      ScopedStage step("analysis: red-eye");
      detectRedEyes(request);
    });
  }
  if (request.beautifyOn && request.facesBesideCorrection && request.faces != nullptr) {
    startFacesBeside(request);
  } else if (request.beautifyOn) {
    steps.emplace_back([this, &request] {
      ScopedStage step("analysis: faces");
      analyzeBeautifyFaces(request);
    });
  }
  if (request.noiseOn) {
    steps.emplace_back([this, &request] {
      ScopedStage step("analysis: noise");
      detectNoise(request);
    });
  }
  // Last of the steps: runSideBySide runs the steps it could not start threads for on the caller, in
  // order, after the first, and this one waits for the others.
  if (previewMade) {
    withPreview = request;
    steps.emplace_back([this, &withPreview, &engineEnded, &engineDone] {
      {
        ScopedStage step("analysis: preview");
        withPreview.preview = withPreview.previewMaker();
      }
      bool search = false;
      {
        std::unique_lock<std::mutex> lock(m_pictureLock);
        m_pictureTakenChanged.wait(lock, [&] { return engineEnded; });
        search = engineDone;
      }
      if (search) {
        ScopedStage step("analysis: red-eye");
        detectRedEyes(withPreview);
      }
    });
  }
  {
    // The face search beside waits for these steps to end, also when one of them throws.
    struct Ended {
      EngineSession *session;
      ~Ended() { session->stepsBesideFacesEnded(); }
    } ended{this};
    runSideBySide(steps);
  }
  waitForFacePicture();
  if (!engineDone) {
    // A failed engine analysis leaves only its own profile for release: nothing else of the run counts.
    joinFaces();
    discardLaterSteps();
    return false;
  }
  return true;
}

void EngineSession::discardLaterSteps() {
  m_noiseFound = {false, false};
  releaseRedEyeLists();
  m_redEyeDone = false;
  releaseBeautifyFaces();
}

bool EngineSession::analyzeEngine(const AnalysisRequest &request) {
  if (m_entries.calc == nullptr) {
    return true;
  }
  const ImageDescriptor &image = request.analysed;
  // 16-bit working images are always red first.
  const bool blueFirst = image.depth == 1 ? false : request.blueFirst;
  VTL_ENGINE_IMAGE descriptor;
  descriptor.width = image.width;
  descriptor.height = image.height;
  descriptor.stride = image.stride;
  descriptor.format = engineFormat(image.depth, image.width, image.stride, blueFirst);
  descriptor.pixels = firstByte(image);
  m_profile =
      m_entries.calc(&descriptor, nullptr, m_engine, kCalcFeatureMask, -1, nullptr, nullptr, nullptr, 0);
  if (m_profile == nullptr || (m_profile->status & VTL_PROFILE_FAILED) != 0) {
    return false;
  }
  readEngineFaces(image.width);
  return true;
}

void EngineSession::readEngineFaces(int analysedWidth) {
  if (m_entries.faeFaceCount == nullptr || m_entries.enumFaeFaceRect == nullptr) {
    return;
  }
  const int count = m_entries.faeFaceCount(m_profile);
  if (count <= 0) {
    return;
  }
  m_faeFaces.reserve(static_cast<std::size_t>(count));
  const VTL_FAE_FACE *face = m_entries.enumFaeFaceRect(m_profile, nullptr);
  while (face != nullptr && static_cast<int>(m_faeFaces.size()) < count) {
    // A record without the width it was measured in cannot be placed on the analysed image.
    if (face->measureWidth > 0) {
      const double factor = static_cast<double>(analysedWidth) / face->measureWidth;
      EngineFaceRecord record;
      scaleRect(face->face, record.face, factor);
      scaleRect(face->leftEye, record.leftEye, factor);
      scaleRect(face->rightEye, record.rightEye, factor);
      record.eyesFound = face->eyeScore > 50 ? 1 : 0;
      record.faceFound = face->faceScore > 50 ? 1 : 0;
      m_faeFaces.push_back(record);
    }
    face = m_entries.enumFaeFaceRect(m_profile, face);
  }
}

void EngineSession::fillNoiseBlock(std::uint8_t *block, std::string &cameraCopy) const {
  std::memset(block, 0, kNoiseParamBlockSize);
  writeInt(block, kNoiseIsoOffset, m_iso);
  char *camera = cameraCopy.empty() ? nullptr : cameraCopy.data();
  std::memcpy(block + kNoiseCameraOffset, &camera, sizeof camera);
}

void EngineSession::detectNoise(const AnalysisRequest &request) {
  if (m_entries.noiseDetect == nullptr) {
    return;
  }
  alignas(16) std::uint8_t block[kNoiseParamBlockSize];
  std::string cameraCopy = m_cameraName;
  fillNoiseBlock(block, cameraCopy);
  if (m_entries.prefillParams != nullptr) {
    m_entries.prefillParams(block, kNoiseModeZero);
  }
  const ImageDescriptor &image = request.analysed;
  const int flags = (image.depth == 1 ? kNoiseFlagSixteenBits : 0) + (hasAlpha(image) ? kNoiseFlagAlpha : 0) +
                    (request.blueFirst ? 0 : kNoiseFlagRedFirst);
  const int modes[2] = {kNoiseModeZero, kNoiseModeFive};
  for (int i = 0; i < 2; ++i) {
    writeInt(block, kNoiseModeOffset, modes[i]);
    // The modes measure the same; a library that can say so gives the second mode's profile from the first
    // one's, without reading the photo again.
    if (i > 0 && m_entries.noiseProfileForMode != nullptr) {
      m_noiseFound[i] =
          m_entries.noiseProfileForMode(m_noiseProfiles[0].data(), modes[i], m_noiseProfiles[i].data()) == 0;
      continue;
    }
    m_noiseFound[i] = m_entries.noiseDetect(block, firstByte(image), flags, image.width, image.height,
                                            image.stride, 0, nullptr, m_noiseProfiles[i].data()) == 0;
  }
}

void EngineSession::detectRedEyes(const AnalysisRequest &request) {
  const ImageDescriptor &analysed = request.analysed;
  const ImageDescriptor &preview = request.preview;
  if (preview.isEmpty()) {
    return;
  }
  // The red-eye library searches the preview and takes only the size of the analysed image, to scale its
  // regions to it. The analysed pixels therefore stay as they are, for the steps that read them
  // meanwhile; a preview that is the analysed image itself is searched in a copy.
  std::vector<std::uint8_t> copy;
  RedEyeImageRecord previewRecord = redEyeRecord(preview, request.blueFirst);
  if (firstByte(analysed) == firstByte(preview)) {
    const std::size_t rowBytes =
        static_cast<std::size_t>(preview.width) * static_cast<std::size_t>(preview.pixelStep);
    const std::size_t bytes =
        static_cast<std::size_t>(preview.stride) * static_cast<std::size_t>(preview.height - 1) + rowBytes;
    copy.assign(firstByte(preview), firstByte(preview) + bytes);
    previewRecord.pixels = copy.data();
  }
  RedEyeImageRecord analysedRecord = redEyeRecord(analysed, request.blueFirst);
  m_redEyeRegions = {};
  m_redEyeListsValid = true;
  RedEyeDetectParams params;
  params.analysed = &analysedRecord;
  auto *searched = static_cast<std::uint8_t *>(previewRecord.pixels);
  swapRedBlue16(searched, preview.depth, preview.width, preview.height, preview.stride, request.blueFirst);
  int result = -1;
  if (m_entries.reDetectAutoEx != nullptr) {
    m_entries.reDetectAutoEx(&previewRecord, &params, 0, 0, 0, kRedEyeSearchFlags, &m_redEyeRegions[0]);
    result =
        m_entries.reDetectAutoEx(&previewRecord, &params, 0, 0, 0, kRedEyeSearchFlags, &m_redEyeRegions[1]);
  }
  m_redEyeKeyWidth = preview.width;
  if (copy.empty()) {
    swapRedBlue16(searched, preview.depth, preview.width, preview.height, preview.stride, request.blueFirst);
  }
  m_redEyeDone = result == 0;
}

void EngineSession::analyzeBeautifyFaces(const AnalysisRequest &request) {
  if (request.faces != nullptr)
    request.faces->detectAndAnalyseFaces(request.analysed, true, request.blueFirst, this, request.userFaces,
                                         request.userFaceCount);
}

void EngineSession::startFacesBeside(const AnalysisRequest &request) {
  {
    const std::lock_guard<std::mutex> lock(m_pictureLock);
    m_pictureTaken = false;
    m_stepsEnded = false;
  }
  // The search outlives the request: it keeps copies of what it reads from it.
  AnalysisRequest own;
  own.analysed = request.analysed;
  own.blueFirst = request.blueFirst;
  own.faces = request.faces;
  std::vector<VTL_FACE> userFaces;
  if (request.userFaces != nullptr && request.userFaceCount > 0)
    userFaces.assign(request.userFaces, request.userFaces + request.userFaceCount);
  auto search = [this, own, userFaces]() mutable {
    ScopedStage step("analysis: faces");
    own.userFaces = userFaces.empty() ? nullptr : userFaces.data();
    own.userFaceCount = static_cast<int>(userFaces.size());
    try {
      analyzeBeautifyFaces(own);
    } catch (...) {
      m_facesError = std::current_exception();
    }
    // A search beside a correction is the one analysis of a photo: nothing reads its copy of the photo
    // after it (the beautify step makes its own from the corrected pixels, into the same bytes).
    {
      const std::lock_guard<std::mutex> lock(m_faceState.lock);
      m_faceState.keepPictureBytes();
    }
    // A search that ended before taking its copy reads the pixels no more either.
    facePictureTaken();
  };
  try {
    m_facesThread = std::thread(search);
  } catch (const std::system_error &) {
    // Searched here, before the other steps: it has none to wait for.
    stepsBesideFacesEnded();
    search();
  }
}

void EngineSession::facePictureTaken() {
  {
    const std::lock_guard<std::mutex> lock(m_pictureLock);
    m_pictureTaken = true;
  }
  m_pictureTakenChanged.notify_all();
}

void EngineSession::stepsBesideFacesEnded() {
  {
    const std::lock_guard<std::mutex> lock(m_pictureLock);
    m_stepsEnded = true;
  }
  m_pictureTakenChanged.notify_all();
}

void EngineSession::awaitStepsBesideFaces() {
  std::unique_lock<std::mutex> lock(m_pictureLock);
  m_pictureTakenChanged.wait(lock, [this] { return m_stepsEnded; });
}

void EngineSession::waitForFacePicture() {
  std::unique_lock<std::mutex> lock(m_pictureLock);
  m_pictureTakenChanged.wait(lock, [this] { return m_pictureTaken; });
}

void EngineSession::joinFaces() {
  if (m_facesThread.joinable())
    m_facesThread.join();
}

void EngineSession::awaitFaces() {
  joinFaces();
  if (m_facesError) {
    std::exception_ptr error = m_facesError;
    m_facesError = nullptr;
    std::rethrow_exception(error);
  }
}

void EngineSession::releaseBeautifyFaces() {
  m_faceState.release();
}

int EngineSession::noiseModeForPreset(int preset) const {
  if (m_entries.prefillParams == nullptr) {
    return kNoiseModeZero;
  }
  alignas(16) std::uint8_t block[kNoiseParamBlockSize];
  std::string cameraCopy = m_cameraName;
  fillNoiseBlock(block, cameraCopy);
  m_entries.prefillParams(block, preset);
  return readInt(block, kNoiseModeOffset);
}

bool EngineSession::noiseFound(int mode) const {
  return mode == kNoiseModeFive ? m_noiseFound[1] : m_noiseFound[0];
}

const std::uint8_t *EngineSession::noiseProfile(int mode) const {
  return mode == kNoiseModeZero ? m_noiseProfiles[0].data() : m_noiseProfiles[1].data();
}

bool EngineSession::abnormalTint(int tintMode) const {
  if (m_profile == nullptr || m_entries.abnormalTintDetected == nullptr) {
    return false;
  }
  return m_entries.abnormalTintDetected(m_profile, tintMode);
}

RedEyeRegionList *EngineSession::redEyeRegions(int imageWidth) {
  return imageWidth == m_redEyeKeyWidth ? &m_redEyeRegions[1] : &m_redEyeRegions[0];
}

void EngineSession::releaseRedEyeLists() {
  if (m_redEyeListsValid && m_entries.reListEmpty != nullptr) {
    m_entries.reListEmpty(&m_redEyeRegions[0]);
    m_entries.reListEmpty(&m_redEyeRegions[1]);
  }
  m_redEyeListsValid = false;
  m_redEyeRegions = {};
}

void EngineSession::releaseResults() {
  if (m_profile != nullptr && m_entries.releaseProfile != nullptr) {
    m_entries.releaseProfile(m_profile);
  }
  m_profile = nullptr;
  releaseRedEyeLists();
  releaseBeautifyFaces();
  m_faeFaces.clear();
}
