// The analysis steps against stand-in library entries, so that every call the session makes and
// every rule it applies to the answers can be seen.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/enginesession.h"

namespace {

// What one noise detection was given. The mode and iso come out of the parameter block, the rest
// from the arguments and the camera pointer. A null camera is stored as an empty string, so
// cameraNull is what tells it from an empty name.
struct NoiseCall {
  int mode, flags, width, height, stride, iso;
  std::string camera;
  bool cameraNull;
};

// What one red-eye search was given. The copies are taken during the call, so tests can read the
// records' contents after analyze has returned without following pointers that may no longer be
// valid. The raw pointers serve for comparing addresses.
struct RedEyeCall {
  const void *image;
  int paramsSize;
  const RedEyeImageRecord *analysed;
  RedEyeImageRecord imageCopy;
  RedEyeImageRecord analysedCopy;
  void *list;
};

// State of the stand-in libraries; each test starts from a clean one.
struct Recorder {
  std::vector<int> prefillPresets;
  std::vector<NoiseCall> noiseCalls;
  // An answer of 0 makes noiseFound true and 1 makes it false. The two defaults differ so that a
  // mix-up of the modes shows.
  int noiseAnswerForModeFive = 0;
  int noiseAnswerForModeZero = 1;
  std::vector<RedEyeCall> redEyeCalls;
  // Kept in call order, which lets a test check the order in which the session empties its lists.
  std::vector<void *> emptiedLists;
  // With 0 the session reports the search as done; the tests use -1 for a failing one.
  int redEyeAnswer = 0;
  // Copied into the profile by fakeCalc. The tests use 1 and 3 to make the analysis fail.
  int profileStatus = 0;
  std::vector<VTL_FAE_FACE> faces;
  // Separate from the size of faces, so that a test can announce fewer faces than the enumeration
  // would hand out.
  int announcedFaces = 0;
  int releasedProfiles = 0;
  // Read during the search itself, because the session puts swapped channels back afterwards and a
  // later look at the pixels would miss the swap.
  std::vector<std::uint16_t> firstSampleSeenByRedEye;
  std::vector<std::uint16_t> firstAnalysedSampleSeenByRedEye;
  std::function<void()> duringCalc; // run inside the engine's analysis
};
Recorder g_recorder;
// The steps run on threads of their own, so the stand-ins record under a lock.
std::mutex g_recorderLock;
// The one profile that fakeCalc hands out. It is static storage, so releasing it only counts and
// frees nothing, and the next fakeCalc overwrites it.
VTL_PROFILE_HEADER g_profile;

// Copies the bytes out instead of casting the pointer, as the block is untyped and nothing here
// vouches for its alignment.
std::int32_t intAt(const void *block, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, static_cast<const std::uint8_t *>(block) + offset, sizeof value);
  return value;
}

extern "C" int fakePrefill(void *block, int preset) {
  g_recorder.prefillPresets.push_back(preset);
  // Presets 2 and 4 detect in mode 5, the others in mode 0.
  const std::int32_t mode = preset == 2 || preset == 4 ? 5 : 0;
  std::memcpy(static_cast<std::uint8_t *>(block) + 4, &mode, sizeof mode);
  return 0;
}

extern "C" int fakeNoiseDetect(void *block, const void *, int flags, int width, int height, int stride, int,
                               void *, void *profile) {
  char *camera = nullptr;
  // The block carries the iso at offset 0, the mode at 4 and the camera name pointer at 16. The
  // name is copied into a string when it is recorded, so the record does not depend on the
  // caller's buffer.
  std::memcpy(&camera, static_cast<std::uint8_t *>(block) + 16, sizeof camera);
  const int mode = intAt(block, 4);
  std::lock_guard<std::mutex> guard(g_recorderLock);
  g_recorder.noiseCalls.push_back(
      {mode, flags, width, height, stride, intAt(block, 0), camera ? camera : "", camera == nullptr});
  // Marks the whole 960-byte profile with mode + 1: mode 0 gives bytes of 1, mode 5 bytes of 6. A
  // test can thus tell which detection filled a profile, and that it was filled to its last byte.
  std::memset(profile, mode + 1, 960);
  return mode == 5 ? g_recorder.noiseAnswerForModeFive : g_recorder.noiseAnswerForModeZero;
}

extern "C" int fakeReDetect(void *image, void *params, int, int, int, int flags, void *list) {
  EXPECT_EQ(flags, 0x7000000);
  const auto *block = static_cast<const RedEyeDetectParams *>(params);
  const auto *record = static_cast<const RedEyeImageRecord *>(image);
  std::uint16_t first;
  // Copies the first 16-bit sample before the lock is taken. In a 16-bit picture it is the first
  // channel of the first pixel, which shows the channel order the search was given.
  std::memcpy(&first, record->pixels, sizeof first);
  std::uint16_t analysedFirst;
  std::memcpy(&analysedFirst, block->analysed->pixels, sizeof analysedFirst);
  std::lock_guard<std::mutex> guard(g_recorderLock);
  g_recorder.firstSampleSeenByRedEye.push_back(first);
  g_recorder.firstAnalysedSampleSeenByRedEye.push_back(analysedFirst);
  g_recorder.redEyeCalls.push_back({image, block->size, block->analysed, *record, *block->analysed, list});
  return g_recorder.redEyeAnswer;
}

extern "C" void fakeReListEmpty(void *list) {
  std::lock_guard<std::mutex> guard(g_recorderLock);
  g_recorder.emptiedLists.push_back(list);
}

extern "C" VTL_PROFILE_HEADER *fakeCalc(const VTL_ENGINE_IMAGE *, const void *, VTL_ENGINE, int, int, void *,
                                        void *, void *, int) {
  // The hook runs without g_recorderLock held, so it can take the lock itself to look at what the
  // other steps have recorded so far.
  if (g_recorder.duringCalc)
    g_recorder.duringCalc();
  g_profile = VTL_PROFILE_HEADER();
  g_profile.status = g_recorder.profileStatus;
  return &g_profile;
}

extern "C" int fakeFaceCount(const VTL_PROFILE_HEADER *) {
  return g_recorder.announcedFaces;
}

// Walks the recorded faces: null gives the first one, a face gives its successor, and the last
// gives null. With two faces the calls answer first, second, null. The previous pointer must come
// from this same vector, which must not change during the walk.
extern "C" const VTL_FAE_FACE *fakeEnumFaces(const VTL_PROFILE_HEADER *, const VTL_FAE_FACE *previous) {
  // front() and back() are undefined on an empty vector, so this case must end here.
  if (g_recorder.faces.empty()) {
    return nullptr;
  }
  const VTL_FAE_FACE *next = previous == nullptr ? &g_recorder.faces.front() : previous + 1;
  return next <= &g_recorder.faces.back() ? next : nullptr;
}

extern "C" void fakeReleaseProfile(VTL_PROFILE_HEADER *) {
  ++g_recorder.releasedProfiles;
}

class SessionSteps : public ::testing::Test {
protected:
  void SetUp() override {
    // The recorder is global, so without this reset the calls and answers of one test would leak
    // into the next.
    g_recorder = Recorder();
    m_entries.prefillParams = fakePrefill;
    m_entries.noiseDetect = fakeNoiseDetect;
    m_entries.reDetectAutoEx = fakeReDetect;
    m_entries.reListEmpty = fakeReListEmpty;
    m_entries.calc = fakeCalc;
    m_entries.faeFaceCount = fakeFaceCount;
    m_entries.enumFaeFaceRect = fakeEnumFaces;
    m_entries.releaseProfile = fakeReleaseProfile;
    // 250 x 120 and 100 x 48 have the same proportions but different widths, so a recorded width
    // tells which picture a step was given.
    ASSERT_TRUE(m_analysed.allocateImage(250, 120, 8, 3));
    ASSERT_TRUE(m_preview.allocateImage(100, 48, 8, 3));
  }

  // Describes the fixture's pictures without a camera name, an iso or a channel order; tests that
  // need those set them on the result.
  AnalysisRequest request(bool engine, bool noise, bool redEye) {
    AnalysisRequest r;
    r.analysed = describeImage(m_analysed);
    r.preview = describeImage(m_preview);
    r.engineOn = engine;
    r.noiseOn = noise;
    r.redEyeOn = redEye;
    return r;
  }

  CorrectionEntryPoints m_entries;
  ImageBuffer m_analysed;
  ImageBuffer m_preview;
};

// Builds an engine face whose three rectangles differ: the left eye's numbers are 1 above the
// face's and the right eye's 2 above, so swapped rectangles are noticed. measureWidth is the
// picture width in which the rectangles were measured.
VTL_FAE_FACE face(int x, int measureWidth, int eyeScore, int faceScore) {
  VTL_FAE_FACE f{};
  const std::int32_t rect[4] = {x, 11, 21, 31};
  std::memcpy(f.face, rect, sizeof rect);
  for (int i = 0; i < 4; ++i) {
    f.leftEye[i] = rect[i] + 1;
    f.rightEye[i] = rect[i] + 2;
  }
  f.eyeScore = eyeScore;
  f.faceScore = faceScore;
  f.measureWidth = measureWidth;
  return f;
}

TEST_F(SessionSteps, EngineFacesAreRescaledToTheAnalysedWidthAndCappedAtTheCount) {
  // The first two faces sit on either side of the score limit, with 51 and 90 against 50. The
  // third is there to be cut off, as only two faces are announced.
  g_recorder.faces = {face(10, 100, 51, 50), face(3, 1000, 50, 90), face(40, 100, 0, 0)};
  g_recorder.announcedFaces = 2;
  EngineSession session(m_entries, nullptr);
  ASSERT_TRUE(session.analyze(request(true, false, false)));
  ASSERT_EQ(session.faeFaceCount(), 2);
  const EngineFaceRecord &first = session.faeFaces()[0];
  // 250 / 100: truncated, not rounded.
  EXPECT_EQ(std::vector<int>(first.face, first.face + 4), (std::vector<int>{25, 27, 52, 77}));
  // The left eye starts as 11, 12, 22, 32; times 2.5 that is 27.5, 30, 55, 80, and the first value
  // loses its fraction.
  EXPECT_EQ(std::vector<int>(first.leftEye, first.leftEye + 4), (std::vector<int>{27, 30, 55, 80}));
  EXPECT_EQ(std::vector<int>(first.rightEye, first.rightEye + 4), (std::vector<int>{30, 32, 57, 82}));
  // An eye score of 51 counts as found, and a face score of 50 does not: a score must be above 50.
  EXPECT_EQ(first.eyesFound, 1);
  EXPECT_EQ(first.faceFound, 0);
  const EngineFaceRecord &second = session.faeFaces()[1];
  EXPECT_EQ(second.face[0], 0); // 3 x 0.25
  EXPECT_EQ(second.face[3], 7); // 31 x 0.25
  EXPECT_EQ(second.eyesFound, 0);
  EXPECT_EQ(second.faceFound, 1);
}

TEST_F(SessionSteps, FaceWithoutMeasuredWidthIsDropped) {
  // A measured width of 0 gives no usable scale, so that face is skipped without ending the walk.
  // The second face has the scale 250 / 250 = 1 and keeps its x of 10.
  g_recorder.faces = {face(10, 0, 90, 90), face(10, 250, 90, 90)};
  g_recorder.announcedFaces = 2;
  EngineSession session(m_entries, nullptr);
  ASSERT_TRUE(session.analyze(request(true, false, false)));
  // The count is that of the faces kept, not of those announced.
  ASSERT_EQ(session.faeFaceCount(), 1);
  EXPECT_EQ(session.faeFaces()[0].face[0], 10);
}

TEST_F(SessionSteps, FailedEngineAnalysisKeepsNothingButTheProfileForRelease) {
  g_recorder.profileStatus = 3;
  g_recorder.faces = {face(10, 100, 90, 90)};
  g_recorder.announcedFaces = 1;
  // Both modes answer that a profile was made, so noiseFound being false below can only come from
  // the session dropping its results.
  g_recorder.noiseAnswerForModeZero = 0;
  g_recorder.noiseAnswerForModeFive = 0;
  {
    EngineSession session(m_entries, nullptr);
    EXPECT_FALSE(session.analyze(request(true, true, true)));
    EXPECT_EQ(session.faeFaceCount(), 0);
    EXPECT_NE(session.profile(), nullptr);
    // The steps that ran beside the engine leave no result behind.
    EXPECT_FALSE(session.noiseFound(0));
    EXPECT_FALSE(session.noiseFound(5));
    EXPECT_FALSE(session.redEyeDone());
    // The red-eye searches run beside the engine, so they may or may not have started when it
    // fails. Either outcome passes, provided that both lists are emptied once a search has been
    // made.
    EXPECT_EQ(g_recorder.emptiedLists.size(), g_recorder.redEyeCalls.empty() ? 0u : 2u);
  }
  // The session has gone out of scope by now. It must release the profile exactly once, even
  // though the analysis failed.
  EXPECT_EQ(g_recorder.releasedProfiles, 1);
  // Lists emptied when the results were dropped are not emptied again at release.
  EXPECT_LE(g_recorder.emptiedLists.size(), 2u);
}

TEST_F(SessionSteps, NoiseIsDetectedInModesZeroThenFive) {
  AnalysisRequest r = request(false, true, false);
  r.iso = 800;
  r.cameraName = "Maker Model";
  EngineSession session(m_entries, nullptr);
  ASSERT_TRUE(session.analyze(r));
  // Prefill ran once, with preset 0, and that leaves mode 0 in the block. The 5 in the second
  // detection is therefore set by the session. This check has to come before the
  // noiseModeForPreset calls, which ask prefill again.
  EXPECT_EQ(g_recorder.prefillPresets, std::vector<int>{0});
  ASSERT_EQ(g_recorder.noiseCalls.size(), 2u);
  EXPECT_EQ(g_recorder.noiseCalls[0].mode, 0);
  EXPECT_EQ(g_recorder.noiseCalls[1].mode, 5);
  for (const NoiseCall &call : g_recorder.noiseCalls) {
    EXPECT_EQ(call.iso, 800);
    EXPECT_EQ(call.camera, "Maker Model");
    EXPECT_EQ(call.width, 250);
    EXPECT_EQ(call.height, 120);
    EXPECT_EQ(call.stride, m_analysed.stride);
  }
  // Mode 0 answered "no profile", mode 5 answered "made".
  EXPECT_FALSE(session.noiseFound(0));
  EXPECT_TRUE(session.noiseFound(5));
  // Only the detected modes can be found, but noiseProfile(3) below still hands out a profile: its
  // byte of 6 is the mark of mode 5.
  EXPECT_FALSE(session.noiseFound(3));
  EXPECT_EQ(session.noiseProfile(0)[0], 1);
  EXPECT_EQ(session.noiseProfile(5)[959], 6);
  EXPECT_EQ(session.noiseProfile(3)[0], 6);
  // The mode a preset detects in comes from the noise library.
  EXPECT_EQ(session.noiseModeForPreset(2), 5);
  EXPECT_EQ(session.noiseModeForPreset(1), 0);
}

// The flags add up: 24 for 16 bits, 2 for a fourth channel and 1 when blue is not first. A 16-bit
// picture with four channels and red first gives 24 + 2 + 1 = 27.
TEST_F(SessionSteps, NoiseFlagsFollowDepthAlphaAndOrder) {
  struct FlagCase {
    int bits, channels;
    bool blueFirst;
    int flags;
  } cases[] = {
      {8, 3, true, 0},   {8, 4, true, 2},  {16, 3, true, 24},
      {16, 4, true, 26}, {8, 3, false, 1}, {16, 4, false, 27},
  };
  for (const FlagCase &c : cases) {
    // SetUp runs once per test, not per case, so the recorder is cleared here to make the count of
    // two calls hold in each round.
    g_recorder = Recorder();
    ImageBuffer image;
    ASSERT_TRUE(image.allocateImage(40, 30, c.bits, c.channels));
    AnalysisRequest r = request(false, true, false);
    r.analysed = describeImage(image);
    r.blueFirst = c.blueFirst;
    EngineSession session(m_entries, nullptr);
    ASSERT_TRUE(session.analyze(r));
    ASSERT_EQ(g_recorder.noiseCalls.size(), 2u);
    EXPECT_EQ(g_recorder.noiseCalls[0].flags, c.flags) << c.bits << " bits, " << c.channels << " channels";
    // Without a camera name in the request the block holds a null pointer, not an empty string,
    // and the iso left unset arrives as -1.
    EXPECT_TRUE(g_recorder.noiseCalls[0].cameraNull);
    EXPECT_EQ(g_recorder.noiseCalls[0].iso, -1);
  }
}

TEST_F(SessionSteps, NoRedEyeSearchWhenTheFlashDidNotFire) {
  AnalysisRequest r = request(false, false, true);
  // The request still asks for the search and has both pictures, so the flash information alone
  // must prevent it.
  r.noFlash = true;
  EngineSession session(m_entries, nullptr);
  ASSERT_TRUE(session.analyze(r));
  EXPECT_TRUE(g_recorder.redEyeCalls.empty());
  EXPECT_FALSE(session.redEyeDone());
}

TEST_F(SessionSteps, RedEyeSearchFillsBothListsAndPicksThemByWidth) {
  // Declared outside the block so that the addresses can still be compared after the session is
  // gone. They must not be followed by then.
  std::vector<void *> lists;
  {
    EngineSession session(m_entries, nullptr);
    ASSERT_TRUE(session.analyze(request(false, false, true)));
    EXPECT_TRUE(session.redEyeDone());
    ASSERT_EQ(g_recorder.redEyeCalls.size(), 2u);
    // Both searches read the preview's pixels, and the analysed picture is passed along in the
    // parameters. The calls differ in the list they fill.
    for (const RedEyeCall &call : g_recorder.redEyeCalls) {
      EXPECT_EQ(call.paramsSize, 16);
      EXPECT_EQ(call.imageCopy.size, 96);
      EXPECT_EQ(call.imageCopy.width, 100);
      EXPECT_EQ(call.imageCopy.format, 2);
      EXPECT_EQ(call.imageCopy.pixels, m_preview.pixels);
      EXPECT_EQ(call.analysedCopy.width, 250);
      EXPECT_EQ(call.analysedCopy.height, 120);
      EXPECT_EQ(call.analysedCopy.stride, m_analysed.stride);
      EXPECT_EQ(call.analysedCopy.pixels, m_analysed.pixels);
    }
    EXPECT_NE(g_recorder.redEyeCalls[0].list, g_recorder.redEyeCalls[1].list);
    // The second search fills the list for the preview's width, the first the one for the analysed
    // width.
    EXPECT_EQ(session.redEyeRegions(100), g_recorder.redEyeCalls[1].list);
    EXPECT_EQ(session.redEyeRegions(250), g_recorder.redEyeCalls[0].list);
    lists = {g_recorder.redEyeCalls[0].list, g_recorder.redEyeCalls[1].list};
  }
  // Releasing the session empties the first list, then the second.
  EXPECT_EQ(g_recorder.emptiedLists, lists);
}

TEST_F(SessionSteps, RedEyeDoneFollowsTheSecondSearch) {
  // Both searches fail here. The count of two shows that the first failure does not stop the
  // second search, and analyze still returns true.
  g_recorder.redEyeAnswer = -1;
  EngineSession session(m_entries, nullptr);
  ASSERT_TRUE(session.analyze(request(false, false, true)));
  EXPECT_EQ(g_recorder.redEyeCalls.size(), 2u);
  EXPECT_FALSE(session.redEyeDone());
}

TEST_F(SessionSteps, SixteenBitBlueFirstImageWithAlphaIsSwappedOnceAroundTheRedEyeSearch) {
  // The analysed image is the preview itself, as when the platform analyses the preview.
  ImageBuffer image;
  ASSERT_TRUE(image.allocateImage(16, 16, 16, 4));
  const std::uint16_t pixel[4] = {100, 200, 300, 400};
  std::memcpy(image.pixels, pixel, sizeof pixel);
  AnalysisRequest r = request(false, false, true);
  // Both descriptors lead to the same pixels. Swapping once for each of them would cancel out, and
  // the search would see 100 first instead of 300.
  r.analysed = describeImage(image);
  r.preview = describeImage(image);
  r.blueFirst = true;
  EngineSession session(m_entries, nullptr);
  ASSERT_TRUE(session.analyze(r));
  ASSERT_EQ(g_recorder.firstSampleSeenByRedEye.size(), 2u);
  EXPECT_EQ(g_recorder.firstSampleSeenByRedEye[0], 300);
  EXPECT_EQ(g_recorder.redEyeCalls[0].imageCopy.format, 22);
  // The third sample, 300, came first during the search; afterwards the original order must be
  // back and the fourth channel unchanged.
  std::uint16_t after[4];
  std::memcpy(after, image.pixels, sizeof after);
  EXPECT_EQ(std::vector<std::uint16_t>(after, after + 4), (std::vector<std::uint16_t>{100, 200, 300, 400}));
}

TEST_F(SessionSteps, RedEyeSearchLeavesTheAnalysedPixelsAsTheyAreForTheStepsBesideIt) {
  // Unlike the test above, the two pictures have buffers of their own, so a swap in one cannot
  // show up in the other.
  ImageBuffer analysed, preview;
  ASSERT_TRUE(analysed.allocateImage(40, 30, 16, 4));
  ASSERT_TRUE(preview.allocateImage(20, 15, 16, 4));
  const std::uint16_t pixel[3] = {100, 200, 300};
  std::memcpy(analysed.pixels, pixel, sizeof pixel);
  std::memcpy(preview.pixels, pixel, sizeof pixel);
  AnalysisRequest r = request(false, false, true);
  r.analysed = describeImage(analysed);
  r.preview = describeImage(preview);
  r.blueFirst = true;
  EngineSession session(m_entries, nullptr);
  ASSERT_TRUE(session.analyze(r));
  ASSERT_EQ(g_recorder.firstSampleSeenByRedEye.size(), 2u);
  // The preview is searched in the library's order; the analysed image only lends its size.
  EXPECT_EQ(g_recorder.firstSampleSeenByRedEye[0], 300);
  // Still 100 during the search: only the preview was swapped, so steps reading the analysed
  // picture at the same time see stable pixels.
  EXPECT_EQ(g_recorder.firstAnalysedSampleSeenByRedEye[0], 100);
  EXPECT_EQ(g_recorder.redEyeCalls[0].analysedCopy.width, 40);
  std::uint16_t after[3];
  std::memcpy(after, preview.pixels, sizeof after);
  EXPECT_EQ(std::vector<std::uint16_t>(after, after + 3), (std::vector<std::uint16_t>{100, 200, 300}));
}

TEST_F(SessionSteps, SwitchedOffOrMissingStepsLeaveTheirPartEmpty) {
  // With no entry points filled in, each step is passed over and analyze still succeeds. The noise
  // mode for preset 2 then falls back to 0, where fakePrefill would give 5.
  CorrectionEntryPoints none;
  EngineSession session(none, nullptr);
  ASSERT_TRUE(session.analyze(request(true, true, true)));
  EXPECT_EQ(session.profile(), nullptr);
  EXPECT_FALSE(session.noiseFound(0));
  EXPECT_FALSE(session.redEyeDone());
  EXPECT_FALSE(session.abnormalTint(1));
  EXPECT_EQ(session.noiseModeForPreset(2), 0);

  EngineSession off(m_entries, nullptr);
  ASSERT_TRUE(off.analyze(request(false, false, false)));
  EXPECT_TRUE(g_recorder.noiseCalls.empty());
  EXPECT_TRUE(g_recorder.redEyeCalls.empty());
  EXPECT_EQ(off.profile(), nullptr);
  // The size is taken from the request even if no step runs.
  EXPECT_EQ(off.width(), 250);
  EXPECT_EQ(off.height(), 120);
}

TEST_F(SessionSteps, NoImageIsNoAnalysis) {
  AnalysisRequest r = request(true, true, true);
  // An empty descriptor ends the analysis with false before a step starts, which the empty list of
  // noise calls confirms.
  r.analysed = ImageDescriptor();
  EngineSession session(m_entries, nullptr);
  EXPECT_FALSE(session.analyze(r));
  EXPECT_EQ(session.profile(), nullptr);
  EXPECT_TRUE(g_recorder.noiseCalls.empty());
}

} // namespace

// A preview left to the analysis is made only for a red-eye search that runs, and that search reads it.
TEST_F(SessionSteps, APreviewLeftToTheAnalysisIsMadeOnlyForTheRedEyeSearch) {
  // In each case, makes is the expected number of calls to the preview maker and searches the
  // expected number of red-eye calls, which is two or none.
  const struct {
    const char *name;
    bool engine;
    bool noFlash;
    bool madeEmpty;
    int makes;
    std::size_t searches;
  } cases[] = {{"after the engine", true, false, false, 1, 2u},
               {"without the engine", false, false, false, 1, 2u},
               {"no flash", true, true, false, 0, 0u},
               {"no preview could be made", true, false, true, 1, 0u}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_recorder = Recorder();
    AnalysisRequest r = request(c.engine, true, true);
    // An empty preview descriptor together with a previewMaker is what leaves the preview to the
    // analysis.
    r.preview = ImageDescriptor();
    r.noFlash = c.noFlash;
    int makes = 0;
    r.previewMaker = [&]() {
      ++makes;
      // An empty result means that there is nothing to search. The analysis as a whole still
      // succeeds, with redEyeDone false.
      return c.madeEmpty ? ImageDescriptor() : describeImage(m_preview);
    };
    EngineSession session(m_entries, nullptr);
    ASSERT_TRUE(session.analyze(r));
    EXPECT_EQ(makes, c.makes);
    ASSERT_EQ(g_recorder.redEyeCalls.size(), c.searches);
    for (const RedEyeCall &call : g_recorder.redEyeCalls) {
      EXPECT_EQ(call.imageCopy.pixels, m_preview.pixels);
      EXPECT_EQ(call.imageCopy.width, 100);
      EXPECT_EQ(call.analysedCopy.width, 250);
    }
    EXPECT_EQ(session.redEyeDone(), c.searches > 0);
    if (c.searches > 0) {
      EXPECT_EQ(session.redEyeRegions(100), g_recorder.redEyeCalls[1].list);
    }
  }
}

// The red-eye search of a preview made beside the steps waits for the engine's end, also when every
// other step has ended long before it (the search's copies never add to the engine's); a failing
// engine leaves the preview unsearched.
TEST_F(SessionSteps, TheRedEyeSearchOfAMadePreviewWaitsForTheEngine) {
  // Status 0 lets the engine succeed and 1 makes it fail; the waiting must hold in both rounds.
  for (int status : {0, 1}) {
    SCOPED_TRACE(status == 0 ? "the engine succeeds" : "the engine fails");
    g_recorder = Recorder();
    g_recorder.profileStatus = status;
    // Atomic because the preview maker sets it while the engine's hook polls it from another
    // thread.
    std::atomic<bool> previewMade{false};
    std::size_t searchesDuringEngine = 0;
    // Holds the engine inside its analysis until the preview exists, for about five seconds at
    // most, and then counts the searches made so far. The hook refers to locals of this round, so
    // the recorder must be reset before another analysis, as the loop's start and SetUp do.
    g_recorder.duringCalc = [&] {
      // Bounded, so that a preview that is never made fails the test instead of hanging it.
      for (int i = 0; i < 5000 && !previewMade; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Time for a search that would not wait to start and end.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::lock_guard<std::mutex> guard(g_recorderLock);
      searchesDuringEngine = g_recorder.redEyeCalls.size();
    };
    AnalysisRequest r = request(true, true, true);
    r.preview = ImageDescriptor();
    r.previewMaker = [&]() {
      previewMade = true;
      return describeImage(m_preview);
    };
    EngineSession session(m_entries, nullptr);
    EXPECT_EQ(session.analyze(r), status == 0);
    EXPECT_TRUE(previewMade);
    EXPECT_EQ(searchesDuringEngine, 0u);
    // In the failing round the preview has been made, yet no search may follow it.
    EXPECT_EQ(g_recorder.redEyeCalls.size(), status == 0 ? 2u : 0u);
    EXPECT_EQ(session.redEyeDone(), status == 0);
  }
}
