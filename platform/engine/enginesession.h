#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/analysisrequest.h"
#include "platform/engine/correctionentrypoints.h"
#include "platform/engine/enginefacerecord.h"
#include "platform/engine/sessionfaces.h"

class CorrectionLibraries;

// The analysis results of one image: the engine's profile and face list, the noise profiles, the
// red-eye regions and the image's fingerprint. Written by one analysis, then only read. The
// libraries it was made over must outlive it.
class EngineSession {
public:
  explicit EngineSession(const CorrectionLibraries &libraries);
  EngineSession(const CorrectionEntryPoints &entries, VTL_ENGINE engine);
  ~EngineSession();
  EngineSession(const EngineSession &) = delete;
  EngineSession &operator=(const EngineSession &) = delete;

  // Runs the analysis; false when there is no image or the engine's analysis failed (then the
  // later steps did not run).
  bool analyze(const AnalysisRequest &request);

  // The noise detection mode the noise library gives a preset (0 when the library cannot say).
  int noiseModeForPreset(int preset) const;
  // Noise worth removing was found for a detection mode: mode 5 has its own result, every other
  // mode shares that of mode 0.
  bool noiseFound(int mode) const;
  // The 960-byte noise profile of a detection mode: mode 0 the first, any other the second.
  const std::uint8_t *noiseProfile(int mode) const;
  // The engine's abnormal-tint answer for a tint mode; false without a profile.
  bool abnormalTint(int tintMode) const;
  // The red-eye regions for an image of the given width: the preview's list when the width is the
  // preview's at detection time, else the analysed image's.
  RedEyeRegionList *redEyeRegions(int imageWidth);
  bool redEyeDone() const { return m_redEyeDone; }
  bool beautifyOn() const { return m_beautifyOn; }
  VTL_PROFILE_HEADER *profile() const { return m_profile; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<EngineFaceRecord> &faeFaces() const { return m_faeFaces; }
  int faeFaceCount() const { return static_cast<int>(m_faeFaces.size()); }
  const std::string &fingerprint() const { return m_fingerprint; }
  // The face engine's state of this session (see FaceEngineAdapter); complete only after awaitFaces().
  SessionFaces &faceState() { return m_faceState; }
  // Waits for a face search that the analysis left running (AnalysisRequest::facesBesideCorrection)
  // and rethrows what it threw; at once when none runs.
  void awaitFaces();
  // The face search has its own copy of the analysed pixels: from now on they may change.
  void facePictureTaken();
  // Waits until the analysis steps beside a face search (engine, noise, preview) have ended, so that the
  // search takes its copy of the photo once their buffers are gone rather than beside them; at once
  // when no search runs beside them.
  void awaitStepsBesideFaces();

private:
  void releaseResults();
  bool analyzeEngine(const AnalysisRequest &request);
  void readEngineFaces(int analysedWidth);
  void detectNoise(const AnalysisRequest &request);
  void detectRedEyes(const AnalysisRequest &request);
  void analyzeBeautifyFaces(const AnalysisRequest &request);
  void startFacesBeside(const AnalysisRequest &request);
  void waitForFacePicture();
  void stepsBesideFacesEnded();
  void joinFaces();
  void releaseBeautifyFaces();
  void discardLaterSteps();
  void releaseRedEyeLists();
  void fillNoiseBlock(std::uint8_t *block, std::string &cameraCopy) const;

  const CorrectionEntryPoints &m_entries;
  VTL_ENGINE m_engine = nullptr;
  bool m_redEyeOn = false;
  bool m_noiseOn = false;
  bool m_beautifyOn = false;
  int m_iso = -1;
  std::string m_cameraName;
  bool m_noFlash = false;
  int m_width = 0;
  int m_height = 0;
  VTL_PROFILE_HEADER *m_profile = nullptr;
  std::vector<EngineFaceRecord> m_faeFaces;
  std::array<std::array<std::uint8_t, kNoiseProfileSize>, 2> m_noiseProfiles{};
  std::array<bool, 2> m_noiseFound{};
  std::array<RedEyeRegionList, 2> m_redEyeRegions{};
  bool m_redEyeListsValid = false;
  bool m_redEyeDone = false;
  int m_redEyeKeyWidth = 0;
  std::string m_fingerprint;
  SessionFaces m_faceState;
  // A face search left running beside the correction, what it threw, whether it has taken its copy
  // of the pixels, whether it has ended and whether the steps beside it have ended (under m_pictureLock).
  std::thread m_facesThread;
  std::exception_ptr m_facesError;
  std::mutex m_pictureLock;
  std::condition_variable m_pictureTakenChanged;
  bool m_pictureTaken = true;
  bool m_stepsEnded = true;
};
