/*
 * Drives the retouching pipeline with its image modules replaced by entries that only log their
 * name and answer a chosen code, so what is tested is the driver: which faces it admits, the order
 * it runs features in, and how codes of eyes, faces and features fold together. The fixture
 * installs the entries before it creates the engine; tests then set answers in the recorder, run a
 * process call, and read the codes and the call log. Because the entries reach the recorder
 * through one global pointer, tests reset the recorder in place between cases. The last test
 * repeats a full run with one allocation failing at a time.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautydriver.h"
#include "faceengine/engine/beautymodules.h"
#include "faceengine/engine/facelists.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

struct EyeDiscs {
  bool usable;
  BeautyEyeDisc discs[2];
  std::int32_t referenceWidth;
};

// Stands in for the analysis and retouching modules: records every call and answers the codes the test
// chose (per call in order, else a fixed code, else "unsupported").
struct Recorder {
  std::vector<std::string> calls;
  std::map<std::string, std::deque<std::int32_t>> queued;
  std::map<std::string, std::int32_t> fixed;
  std::deque<EyeDiscs> eyeDiscs;
  std::int32_t analyses = 0;
  // What the preparation returns for a face; it is a plain value, outside the queued and fixed
  // answers.
  std::int32_t prepared = 1;
  // The eye boxes of every record handed to the preparation, at the work size.
  std::vector<std::pair<BeautyRect, BeautyRect>> preparedEyes;

  // Logs the call before choosing the answer, so calls that fail count too. A queued code is used
  // up by one call: with {-6, 0} queued the first call gets -6, the second 0, and a third falls
  // back to the fixed code.
  std::int32_t answer(const std::string &name) {
    calls.push_back(name);
    std::deque<std::int32_t> &q = queued[name];
    if (!q.empty()) {
      const std::int32_t code = q.front();
      q.pop_front();
      return code;
    }
    const auto it = fixed.find(name);
    return it == fixed.end() ? FaceStatus_Unsupported : it->second;
  }
  std::int32_t count(const std::string &name) const {
    return std::int32_t(std::count(calls.begin(), calls.end(), name));
  }
};

// The entries below are lambdas without captures, as function pointers require, so they can reach
// the current test's recorder only through this global.
Recorder *g_recorder = nullptr;

std::int32_t answer(const char *name) {
  return g_recorder->answer(name);
}

// Entries are matched to the table's members by position, so their order here must follow the
// struct's. The three warp entries share one name, and a count of "warp" does not tell which of
// them ran. The entry that returns 40960 leaves nothing in the log.
const BeautyModuleEntries kRecording = {
    [](BeautyLibrary *library, const BeautyImage *, const BeautyFace *faces, std::int32_t count, void *) {
      ++g_recorder->analyses;
      // Writes the face ids into the library's cache records, bounded by both the faces given and
      // the records there are. The pixels are not looked at.
      for (std::int32_t i = 0; i < count && i < library->cacheCount; ++i)
        library->cache[i].faceId = faces[i].id;
      return answer("analysis");
    },
    [](BeautyLibrary *, std::uint32_t, std::uint32_t, BeautyFaceWork *record) {
      g_recorder->calls.push_back("prepare");
      // Copies the boxes now, since the record belongs to the driver and is only borrowed during
      // the call.
      g_recorder->preparedEyes.emplace_back(record->face.eyeBox1, record->face.eyeBox2);
      return g_recorder->prepared;
    },
    [](BeautyLibrary *, BeautyFaceWork *, std::int32_t, std::uint32_t, std::uint32_t) {
      return answer("regions");
    },
    [](const BeautyFaceCacheRecord *, BeautyEyeDisc *discs, std::int32_t *reference) {
      g_recorder->calls.push_back("eyeDiscs");
      // One queued set is used per call. An empty queue reports no usable discs and leaves the
      // outputs untouched, which is what tests get that queue none.
      if (g_recorder->eyeDiscs.empty())
        return 0;
      const EyeDiscs d = g_recorder->eyeDiscs.front();
      g_recorder->eyeDiscs.pop_front();
      discs[0] = d.discs[0];
      discs[1] = d.discs[1];
      *reference = d.referenceWidth;
      return d.usable ? 1 : 0;
    },
    [](BeautyLibrary *) { return answer("catchlight"); },
    [](BeautyLibrary *) { return answer("eyeshadow"); },
    [](BeautyLibrary *) { return answer("lipliner"); },
    [](BeautyLibrary *) { return answer("mascara"); },
    [](BeautyLibrary *) { return answer("teeth"); },
    [](BeautyLibrary *) { return answer("blemishes"); },
    [](BeautyLibrary *) { return answer("smoothing"); },
    [](BeautyLibrary *) { return answer("toning"); },
    [](BeautyLibrary *) { return answer("slimming"); },
    [](BeautyLibrary *, BeautyFaceWork *, BeautyLipPointSet *, BeautyImage *) { return answer("lipMask"); },
    [](BeautyImage *, const BeautyRect *, const std::uint8_t *, const std::uint8_t *, const std::uint8_t *,
       const std::uint8_t *, std::int32_t) { return answer("blend"); },
    [](BeautyLibrary *, const BeautyRect *, std::int32_t, BeautyImage *) { return answer("lipGray"); },
    [](BeautyImage *, const BeautyImage *, const BeautyRect *, const std::uint8_t *, const std::uint8_t *,
       const std::uint8_t *, const std::uint8_t *, std::int32_t, std::int32_t,
       std::int32_t) { return answer("sharpenLips"); },
    [](BeautyLibrary *library, std::int32_t set, std::int32_t, BeautyImage *gray) {
      // One entry serves both template sets; two names let a test make the eyeliner's load succeed
      // while the eye circles' fails.
      const std::int32_t code = answer(set == 0 ? "eyelinerTemplate" : "eyeCircleTemplate");
      // A decoded template is a small grey image of the library's.
      if (code == FaceStatus_Ok && Beauty_ImageAllocGray(library->allocator, gray, 8, 8) == FaceStatus_Ok)
        std::fill(gray->planes[0].data, gray->planes[0].data + 64, 200);
      return code;
    },
    [](BeautyLibrary *, BeautyFaceWork *) { return answer("eyelinerCurves"); },
    [](BeautyLibrary *, const BeautyImage *, const BeautyRect *, std::int32_t, std::int32_t *) {
      return answer("percentile");
    },
    [](BeautyLibrary *, BeautyImage *, const BeautyEyeTemplate *, BeautyFaceWork *, std::int32_t, std::int32_t) {
      return answer("eyeMakeup");
    },
    [](BeautyLibrary *, const BeautyImage *, const BeautyRect *, std::int32_t, std::int32_t) {
      return answer("eyeCircle");
    },
    [](std::int32_t) { return std::int32_t(40960); },
    [](FaceAllocator *, BeautyImage *, const BeautyEyeDisc *, std::int32_t) { return answer("warp"); },
    [](FaceAllocator *, BeautyImage *, const BeautyEyeDisc *, std::int32_t) { return answer("warp"); },
    [](FaceAllocator *, BeautyImage *, const BeautyEyeDisc *, std::int32_t) { return answer("warp"); },
    [](BeautyLibrary *) { return answer("reduceShine"); },
    [](BeautyLibrary *, const BeautyRect *) { return answer("enhanceEyes"); },
    [](BeautyLibrary *) { return answer("blush"); },
};

class BeautifyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Points at the fixture's member, so assigning a fresh Recorder to it later keeps this pointer
    // valid.
    g_recorder = &recorder;
    Beauty_InstallModuleEntries(&kRecording);
    ASSERT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok);
  }
  void TearDown() override {
    // The engine goes first, while the entries are still installed; the pointer is cleared last,
    // so an entry called until then still finds its recorder.
    FaceEngine_Destroy(engine);
    Beauty_InstallModuleEntries(nullptr);
    g_recorder = nullptr;
  }

  // Only the levels asked for are on; every style and type in range.
  static FaceBeautyConfig levels(std::uint32_t features) {
    FaceBeautyConfig c{};
    c.smoothMode = c.smoothType = c.toningMode = c.toningType = c.catchlightType = 1;
    c.mascaraStyle1 = c.mascaraStyle2 = c.eyeshadowType = c.eyelinerType = c.lipSharpenType = 1;
    const std::int32_t on = 200;
    // Sets a level to 200 if its feature is asked for and to 0 otherwise, so a level is written
    // either way.
    auto set = [&](std::uint32_t bit, std::int32_t &level) { level = (features & bit) ? on : 0; };
    set(BeautyFeature_SkinSmoothing, c.smoothLevel);
    set(BeautyFeature_EyeEnhancement, c.eyeEnhanceLevel);
    set(BeautyFeature_TeethWhitening, c.teethLevel);
    set(BeautyFeature_SkinToning, c.toningLevel);
    set(BeautyFeature_EyeEnlargement, c.eyeEnlargeLevel);
    set(BeautyFeature_Deflash, c.deflashLevel);
    set(BeautyFeature_FaceSlimming, c.slimLevel);
    set(BeautyFeature_Catchlight, c.catchlightLevel);
    set(BeautyFeature_Blush, c.blushLevel);
    set(BeautyFeature_Mascara, c.mascaraLevel);
    set(BeautyFeature_Eyeshadow, c.eyeshadowLevel);
    set(BeautyFeature_Lipstick, c.lipstickLevel);
    set(BeautyFeature_Eyeliner, c.eyelinerLevel);
    set(BeautyFeature_Lipliner, c.liplinerLevel);
    set(BeautyFeature_LipSharpening, c.lipSharpenLevel);
    set(BeautyFeature_EyeCircles, c.eyeCirclesLevel);
    set(BeautyFeature_BlemishRemoval, c.blemishLevel);
    return c;
  }

  // Process on the faces with the codes kept, as the engine's Beautify runs it.
  FaceEngineStatus process(BeautyImage &image, std::vector<VTL_FACE> faces, std::uint32_t features,
                           std::int32_t *codes = nullptr) {
    const FaceBeautyConfig wishes = levels(features);
    BeautyConfig config;
    Beauty_ConfigFromFaceConfig(&wishes, &config);
    EXPECT_EQ(Beauty_SetConfiguration(engine->library, &config), FaceStatus_Ok);
    // No faces means a null record list with a count of 0, and the free below is reached with that
    // null too.
    BeautyFace *records =
        faces.empty()
            ? nullptr
            : FaceEngine_BuildBeautyFaces(engine->allocator, faces.data(), std::int32_t(faces.size()),
                                          std::int32_t(image.width), std::int32_t(image.height));
    BeautyResult *result = nullptr;
    const FaceEngineStatus status = Beauty_Process(engine->library, 0, nullptr, &image, records,
                                                   std::int32_t(faces.size()), &result, nullptr, nullptr);
    // The codes belong to the result and have to be copied before it is destroyed. If the call
    // hands back no result, the caller's array stays as it was.
    if (codes && result)
      std::copy(result->codes, result->codes + 17, codes);
    Beauty_ResultDestroy(result);
    Beauty_Free(engine->allocator, records);
    return status;
  }

  // A fresh recorder and no feature on, with these options: admission alone runs. It never reads pixels,
  // so a descriptor of a 4000 x 3000 photo (worked at 1024 x 768) is enough.
  BeautyImage admissionOnly(std::uint32_t options) {
    // Clears the log of the previous row, so each row's counts start from zero.
    recorder = Recorder{};
    BeautyImage photo{};
    photo.format = BeautyFormat_Planar420;
    photo.width = 4000;
    photo.height = 3000;
    BeautyConfig config;
    const FaceBeautyConfig none = levels(0);
    Beauty_ConfigFromFaceConfig(&none, &config);
    // Set after the conversion has filled the configuration, so the test's option word is the one
    // that is installed.
    Beauty_SetConfigWord(&config, BeautyConfig_Options, options);
    EXPECT_EQ(Beauty_SetConfiguration(engine->library, &config), FaceStatus_Ok);
    return photo;
  }

  Recorder recorder;
  FaceEngine *engine = nullptr;
};

// A square face of the given side at (x, y) with no eyes.
VTL_FACE boxFace(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t side) {
  VTL_FACE face;
  face.id = id;
  face.x = x;
  face.y = y;
  face.width = face.height = side;
  return face;
}

struct AdmissionCase {
  const char *name;
  VTL_FACE face;
  std::uint32_t options;
  FaceEngineStatus status;
};

// The longer side, 4000, becomes 1024, a factor of about 0.256. A face needs a fifth of 1024
// normally and a sixteenth, 64, with the small-faces flag: 800 px becomes 205, and 5 x 205 = 1025
// just passes, while 72 passes only with the flag. The box reaching to 4200 is cut at 4000, which
// leaves 1000 px or 256 work pixels.
TEST_F(BeautifyTest, FacesAreAdmittedByTheirSizeAtTheWorkSize) {
  const AdmissionCase cases[] = {
      {"60 px is 15 work px, below 1024 / 16", boxFace(1, 1000, 1000, 60), 0, FaceStatus_NothingFound},
      {"280 px is 72 work px, 5 x 72 below 1024", boxFace(1, 1000, 1000, 280), 0, FaceStatus_NothingFound},
      {"280 px kept with the small-faces flag", boxFace(1, 1000, 1000, 280), 2, FaceStatus_Ok},
      {"800 px is 205 work px", boxFace(1, 1000, 1000, 800), 0, FaceStatus_Ok},
      {"a box past the right edge is clamped", boxFace(1, 3000, 1000, 1200), 0, FaceStatus_Ok},
      {"a box wholly outside is skipped", boxFace(1, 4100, 1000, 800), 0, FaceStatus_NothingFound},
  };
  for (const AdmissionCase &c : cases) {
    BeautyImage photo = admissionOnly(c.options | 1);
    BeautyFace *records = FaceEngine_BuildBeautyFaces(engine->allocator, &c.face, 1, 4000, 3000);
    EXPECT_EQ(Beauty_Process(engine->library, 0, nullptr, &photo, records, 1, nullptr, nullptr, nullptr),
              c.status)
        << c.name;
    // Admission comes before analysis: a call whose only face is refused must not reach either
    // module.
    EXPECT_EQ(recorder.analyses, c.status == FaceStatus_Ok ? 1 : 0) << c.name;
    EXPECT_EQ(recorder.count("prepare"), c.status == FaceStatus_Ok ? 1 : 0) << c.name;
    EXPECT_EQ(engine->library->cache, nullptr) << "the call's analysis is dropped: " << c.name;
    Beauty_Free(engine->allocator, records);
  }
}

struct EyeAdmissionCase {
  const char *name;
  BeautyRect eye1, eye2;
  bool kept;
};

// Both sides of both boxes have to exceed 15 work pixels. In the last row the second eye is 30 x
// 30, yet it is dropped along with the first, whose width is 12.
TEST_F(BeautifyTest, EyeBoxesOfFifteenWorkPixelsOrLessAreDroppedAtAdmission) {
  // A photo pixel is 262 / 1024 work pixels.
  const EyeAdmissionCase cases[] = {
      {"59 px eyes are 15 work px", {1200, 1200, 59, 59}, {1500, 1200, 59, 59}, false},
      {"62 px eyes are 16 work px", {1200, 1200, 62, 62}, {1500, 1200, 62, 62}, true},
      {"one eye 12 x 30 work px drops both", {1200, 1200, 47, 117}, {1500, 1200, 117, 117}, false},
  };
  for (const EyeAdmissionCase &c : cases) {
    BeautyImage photo = admissionOnly(1);
    BeautyFace face{};
    // The record is filled by hand here, without the builder, to give the eye boxes exact sizes;
    // its size member must then be set as well.
    face.size = sizeof(BeautyFace);
    face.id = 1;
    face.rect = {1000, 1000, 800, 800};
    face.eyeBox1 = c.eye1;
    face.eyeBox2 = c.eye2;
    EXPECT_EQ(Beauty_Process(engine->library, 0, nullptr, &photo, &face, 1, nullptr, nullptr, nullptr),
              FaceStatus_Ok)
        << "the face stays admitted: " << c.name;
    // Ends the test if the preparation did not run exactly once, as the next line reads the first
    // entry.
    ASSERT_EQ(recorder.preparedEyes.size(), 1u) << c.name;
    const BeautyRect &a = recorder.preparedEyes[0].first, &b = recorder.preparedEyes[0].second;
    if (c.kept) {
      EXPECT_EQ(a.width, 16) << c.name;
      EXPECT_EQ(b.width, 16) << c.name;
    } else {
      EXPECT_TRUE(a.x == 0 && a.y == 0 && a.width == 0 && a.height == 0) << c.name;
      EXPECT_TRUE(b.x == 0 && b.y == 0 && b.width == 0 && b.height == 0) << c.name;
    }
  }
}

// With nothing queued or fixed, the modules answer "unsupported", so a feature stops early and
// leaves only its first calls in the log. That makes the log a plain list of the order the
// features run in.
TEST_F(BeautifyTest, TheSeventeenFeaturesRunInTheirFixedOrder) {
  TestPicture picture(640, 480);
  const std::vector<std::uint8_t> before = picture.pixels;
  std::int32_t codes[17];
  const FaceEngineStatus status =
      process(picture.image, {faceWithEyes(1, {250, 200}, {390, 200})}, BeautyFeature_All, codes);
  EXPECT_EQ(recorder.analyses, 1);
  std::vector<std::string> features;
  // The mask of the lips appears twice because lipstick and lip sharpening each ask for it. No
  // blend follows either one, since the mask failed. Likewise the eye enhancement is logged once
  // although the face has two eyes.
  const std::vector<std::string> first = {
      "catchlight",  "eyeshadow",         "lipMask",   "lipliner", "lipMask",     "eyelinerTemplate",
      "eyelinerTemplate", "eyelinerCurves", "mascara", "eyeCircleTemplate", "eyeDiscs", "teeth",
      "reduceShine", "enhanceEyes",       "blemishes", "smoothing", "toning",      "blush",
      "slimming"};
  // Analysis, preparation and regions are shared groundwork and not features, so they are left out
  // of the comparison.
  for (const std::string &call : recorder.calls)
    if (call != "analysis" && call != "prepare" && call != "regions")
      features.push_back(call);
  EXPECT_EQ(features, first);
  // Every module answered "unsupported"; eye enlargement found no usable iris circles.
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(codes[i], i == 4 ? FaceStatus_NothingFound : FaceStatus_Unsupported) << "code " << i;
  // The codes are indexed by feature, not by running order: smoothing has code 0 but runs after
  // the teeth. Unsupported features do not count towards the result, so the one code for nothing
  // found, at index 4, turns it into partly found.
  EXPECT_EQ(status, FaceStatus_PartlyFound);
  EXPECT_EQ(engine->library->lastTouchedFeatures, 0u);
  EXPECT_EQ(picture.pixels, before);
}

struct FoldCase {
  const char *name;
  std::map<std::string, std::int32_t> answers;
  FaceEngineStatus result;
};

// The rows give the precedence from weakest to strongest: unsupported (-6) is ignored, then
// nothing to do (97), stopped (98) and out of memory (-3). The last row holds three different
// codes at once and yields only the strongest.
TEST_F(BeautifyTest, FeatureCodesFoldIntoOneResult) {
  const std::uint32_t features =
      BeautyFeature_SkinSmoothing | BeautyFeature_TeethWhitening | BeautyFeature_Mascara;
  const FoldCase cases[] = {
      {"all done", {{"smoothing", 0}, {"teeth", 0}, {"mascara", 0}}, FaceStatus_Ok},
      {"unsupported does not count", {{"smoothing", 0}, {"teeth", -6}, {"mascara", 0}}, FaceStatus_Ok},
      {"nothing to do somewhere", {{"smoothing", 0}, {"teeth", 97}, {"mascara", 0}}, FaceStatus_PartlyFound},
      {"stopped", {{"smoothing", 98}, {"teeth", 97}, {"mascara", 0}}, FaceStatus_Cancelled},
      {"out of memory wins", {{"smoothing", 98}, {"teeth", 97}, {"mascara", -3}}, FaceStatus_OutOfMemory},
  };
  for (const FoldCase &c : cases) {
    // A new recorder also drops the answers of the row before, so a feature missing from a row
    // would fall back to unsupported.
    recorder = Recorder{};
    recorder.fixed = c.answers;
    TestPicture picture(640, 480);
    EXPECT_EQ(process(picture.image, {faceWithEyes(1, {250, 200}, {390, 200})}, features), c.result)
        << c.name;
  }
  recorder = Recorder{};
  TestPicture picture(640, 480);
  std::int32_t codes[17];
  // The face is 20 px in a picture 640 wide, a 1/32 of the width and so below even the 1/16 limit.
  // The code 96 marks a feature that was not run, as distinct from 97, where it ran and found
  // nothing to do.
  EXPECT_EQ(process(picture.image, {boxFace(1, 10, 10, 20)}, features, codes), FaceStatus_NothingFound);
  EXPECT_EQ(std::count(codes, codes + 17, 96), 17) << "no face admitted, no feature ran";
}

// Smoothing can work without a face, so it reports nothing found, while lipstick, though asked
// for, gets the same 96 as the features that are off. One such code is enough to make the whole
// call partly found.
TEST_F(BeautifyTest, WithoutFacesAndWithoutTheWholeImageFlagOnlySkinFeaturesReportNothingToDo) {
  TestPicture picture(640, 480);
  const FaceBeautyConfig wishes = levels(BeautyFeature_SkinSmoothing | BeautyFeature_Lipstick);
  BeautyConfig config;
  Beauty_ConfigFromFaceConfig(&wishes, &config);
  Beauty_SetConfigWord(&config, BeautyConfig_Options, 0);
  ASSERT_EQ(Beauty_SetConfiguration(engine->library, &config), FaceStatus_Ok);
  BeautyResult *result = nullptr;
  EXPECT_EQ(
      Beauty_Process(engine->library, 0, nullptr, &picture.image, nullptr, 0, &result, nullptr, nullptr),
      FaceStatus_PartlyFound);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->codes[0], FaceStatus_NothingFound);
  EXPECT_EQ(std::count(result->codes, result->codes + 17, 96), 16);
  Beauty_ResultDestroy(result);
  // Not even the analysis may run when there is no face to look at.
  EXPECT_TRUE(recorder.calls.empty());
}

// A global, because the callback is a plain function; the test resets it before use.
std::int32_t g_progressCalls = 0;
std::int32_t countProgress(void *, std::int32_t, std::int32_t) {
  ++g_progressCalls;
  return 0;
}

TEST_F(BeautifyTest, DuplicateIdsAreRefusedBeforeAnyProgressCall) {
  TestPicture picture(640, 480);
  // The boxes span 10 to 310 and 320 to 620, apart from each other and inside the picture, which
  // leaves the shared id 5 as the reason for the refusal.
  const BeautyFace faces[2] = {
      {sizeof(BeautyFace), 5, {10, 10, 300, 300}, 0, 0, {}, {}, {}, nullptr, 0, {}, 0},
      {sizeof(BeautyFace), 5, {320, 10, 300, 300}, 0, 0, {}, {}, {}, nullptr, 0, {}, 0}};
  g_progressCalls = 0;
  EXPECT_EQ(
      Beauty_Process(engine->library, 0, nullptr, &picture.image, faces, 2, nullptr, &countProgress, nullptr),
      FaceStatus_BadArgument);
  EXPECT_EQ(g_progressCalls, 0);
}

// Holds the answers of successive calls, one per face or one per eye depending on the test, and
// the single code they should fold into.
struct RuleCase {
  const char *name;
  std::deque<std::int32_t> perFace;
  std::int32_t code;
};

// Across faces a failure sticks, in whichever place it comes. Among the rest, one face done
// outweighs others with nothing to do, so {97, 0} and {0, 97} both give 0 and only {97, 97} gives
// 97.
TEST_F(BeautifyTest, AFailedFaceKeepsItsCodeWhateverLaterFacesGive) {
  const RuleCase cases[] = {
      {"both done", {0, 0}, 0},
      {"later face fails", {0, -6}, -6},
      {"earlier face fails", {-6, 0}, -6},
      {"first had nothing to do", {97, 0}, 0},
      {"second had nothing to do", {0, 97}, 0},
      {"neither had anything to do", {97, 97}, 97},
  };
  for (const RuleCase &c : cases) {
    recorder = Recorder{};
    recorder.queued["lipMask"] = c.perFace;
    // The blend succeeds for each face, so the code from the lip mask alone decides the outcome.
    recorder.fixed["blend"] = 0;
    TestPicture picture(640, 480);
    std::int32_t codes[17];
    process(picture.image, {faceWithEyes(1, {100, 150}, {200, 150}), faceWithEyes(2, {400, 150}, {500, 150})},
            BeautyFeature_Lipstick, codes);
    EXPECT_EQ(codes[11], c.code) << c.name;
  }
}

// A feature made of several stages must report a failure from any of them, yet go on with the
// faces that remain.
TEST_F(BeautifyTest, EyelinerAndEyeCirclesReportAFailedFaceStage) {
  const std::vector<VTL_FACE> faces = {faceWithEyes(1, {100, 150}, {200, 150}),
                                       faceWithEyes(2, {400, 150}, {500, 150})};
  TestPicture picture(640, 480);
  std::int32_t codes[17];
  recorder.fixed = {{"eyelinerTemplate", 0}, {"percentile", 0}, {"eyeMakeup", 0}};
  // The first face fails at its curves and gets no makeup call; the two calls counted below are
  // therefore the second face's eyes.
  recorder.queued["eyelinerCurves"] = {-6, 0};
  process(picture.image, faces, BeautyFeature_Eyeliner, codes);
  EXPECT_EQ(codes[12], FaceStatus_Unsupported) << "the first face's curves failed";
  EXPECT_EQ(recorder.count("eyeMakeup"), 2) << "the second face still gets both eyes";

  recorder = Recorder{};
  recorder.fixed = {{"eyeCircleTemplate", 0}};
  // One code per eye, two eyes to a face: the second call fails, and the third and fourth still
  // have to happen. The zero answered by the last eye must not hide the -3.
  recorder.queued["eyeCircle"] = {0, -3, 0, 0};
  process(picture.image, faces, BeautyFeature_EyeCircles, codes);
  EXPECT_EQ(codes[15], FaceStatus_OutOfMemory) << "the first face's second eye failed";
  EXPECT_EQ(recorder.count("eyeCircle"), 4);
}

// Codes here are per eye, two for each of the two faces. An eye that does not fit (97) leaves an
// earlier success standing, and 97 is reported only if no eye was done. A real failure is reported
// even after a success.
TEST_F(BeautifyTest, EyeEnhancementReportsASucceededEyeWhateverTheLastEyeGives) {
  const std::vector<VTL_FACE> faces = {faceWithEyes(1, {100, 150}, {200, 150}),
                                       faceWithEyes(2, {400, 150}, {500, 150})};
  const RuleCase cases[] = {
      {"all eyes done", {0, 0, 0, 0}, 0},
      {"the last eye does not fit", {0, 0, 0, 97}, 0},
      {"no eye fits", {97, 97, 97, 97}, 97},
      {"a failure ends the step", {0, -3, 0, 0}, -3},
  };
  for (const RuleCase &c : cases) {
    recorder = Recorder{};
    recorder.queued["enhanceEyes"] = c.perFace;
    TestPicture picture(640, 480);
    std::int32_t codes[17];
    process(picture.image, faces, BeautyFeature_EyeEnhancement, codes);
    EXPECT_EQ(codes[1], c.code) << c.name;
  }
}

// Stages that succeed around the eyes, such as loading a template, must not turn the code into
// success when no eye was worked on.
TEST_F(BeautifyTest, EyelinerAndEyeCirclesHaveNothingToDoWhenNoEyeCouldBeWorked) {
  const std::vector<VTL_FACE> faces = {faceWithEyes(1, {100, 150}, {200, 150})};
  TestPicture picture(640, 480);
  std::int32_t codes[17];
  recorder.fixed = {{"eyeCircleTemplate", 0}, {"eyeCircle", 97}};
  process(picture.image, faces, BeautyFeature_EyeCircles, codes);
  EXPECT_EQ(codes[15], FaceStatus_NothingFound);
  // A face without landmarks gives the eyeliner no eye corners to draw along.
  recorder = Recorder{};
  // Makeup is set to succeed, so only the missing curves can keep it from being called.
  recorder.fixed = {{"eyelinerTemplate", 0}, {"eyelinerCurves", 97}, {"percentile", 0}, {"eyeMakeup", 0}};
  process(picture.image, faces, BeautyFeature_Eyeliner, codes);
  EXPECT_EQ(codes[12], FaceStatus_NothingFound);
  EXPECT_EQ(recorder.count("eyeMakeup"), 0);
}

// A usable disc that does not fit differs from having no usable discs: if no face can be enlarged
// the first gives a failure, while the second gives nothing found, as in the test of the fixed
// order.
TEST_F(BeautifyTest, AFaceWhoseEyeDiscDoesNotFitIsSkippedAndTheOthersAreEnlarged) {
  // Iris circles relative to the face box at the box's own width; the first face's reaches past the left
  // edge.
  const EyeDiscs atEdge = {true, {{-30, 60, 25}, {100, 60, 25}}, 220};
  const EyeDiscs inside = {true, {{60, 60, 15}, {160, 60, 15}}, 220};
  const std::vector<VTL_FACE> faces = {faceWithEyes(1, {100, 150}, {200, 150}),
                                       faceWithEyes(2, {400, 150}, {500, 150})};
  // Discs are handed out in call order, so the first set goes to the first face.
  recorder.eyeDiscs = {atEdge, inside};
  recorder.fixed["warp"] = 0;
  TestPicture picture(640, 480);
  std::int32_t codes[17];
  process(picture.image, faces, BeautyFeature_EyeEnlargement, codes);
  EXPECT_EQ(codes[4], 0);
  EXPECT_EQ(recorder.count("warp"), 2) << "both eyes of the second face";

  // With the same face alone there is no success to outweigh the skipped one, and the failure
  // shows in the code.
  recorder = Recorder{};
  recorder.eyeDiscs = {atEdge};
  recorder.fixed["warp"] = 0;
  process(picture.image, {faces[0]}, BeautyFeature_EyeEnlargement, codes);
  EXPECT_EQ(codes[4], FaceStatus_Failed) << "no face was enlarged";
  EXPECT_EQ(recorder.count("warp"), 0);
}

// Each pass builds a new engine whose allocation number failAt fails, and moves the failure one
// allocation further. The loop ends with the first pass that makes fewer allocations than failAt,
// by which time each one reached has failed once.
TEST_F(BeautifyTest, EveryAllocationFailureOfBeautifyLeavesNothingBehind) {
  // Starts at 3 because creating the engine is asserted to succeed in each pass; the first two
  // allocations are never made to fail.
  for (std::uint32_t failAt = 3;; ++failAt) {
    recorder = Recorder{};
    // These answers carry lipstick, lip sharpening and the others past their first call, so the
    // allocations behind them are reached too. The installed entries are not tied to an engine and
    // serve this one as well.
    recorder.fixed = {{"lipMask", 0},     {"blend", 0},      {"lipGray", 0},
                      {"reduceShine", 0}, {"blush", 0}};
    CountingAllocator allocator(failAt);
    FaceEngine *counted = nullptr;
    ASSERT_EQ(FaceEngine_CreateWithAllocator(allocator.get(), &counted), FaceStatus_Ok);
    TestPicture picture(640, 480);
    VTL_FACE face = faceWithEyes(1, {250, 200}, {390, 200});
    const FaceBeautyConfig config = levels(BeautyFeature_All);
    // Taken after the engine exists, so its own blocks are in the count and the comparison after
    // the call sees only what the call left behind.
    const std::int32_t live = allocator.live();
    const FaceEngineStatus status = FaceEngine_Beautify(counted, &picture.image, &face, 1, &config);
    EXPECT_EQ(allocator.live(), live) << "allocation " << failAt;
    // Read before the engine is destroyed. A count at or above failAt means the chosen allocation
    // was attempted, and the call must then not report success.
    const bool failed = allocator.test.allocations.load() >= failAt;
    if (failed) {
      EXPECT_NE(status, FaceStatus_Ok) << "allocation " << failAt;
    }
    FaceEngine_Destroy(counted);
    EXPECT_EQ(allocator.live(), 0);
    EXPECT_EQ(allocator.test.foreignFrees.load(), 0u);
    if (!failed)
      break;
    // Bounds the loop, so a run whose allocation count keeps growing with failAt ends in a failure
    // and not in an endless test.
    ASSERT_LT(failAt, 200u);
  }
}

} // namespace
