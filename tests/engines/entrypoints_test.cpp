// The exported C entry points, through dlopen of the built libraries, as the platform uses them.

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "engines/api/vtlengineapi.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Holds one dlopen handle for the length of a test and closes it at the end. A failed load leaves
// the handle null instead of throwing, so a test has to check it before using entry().
struct Library {
  void *handle = nullptr;
  explicit Library(const std::string &file) {
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
    // load and not some later call. RTLD_LOCAL keeps its symbols out of the lookup of libraries
    // loaded afterwards.
    handle = dlopen((std::string(VTL_PLUGIN_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Library() {
    if (handle != nullptr) {
      dlclose(handle);
    }
  }
  // An unknown name gives null, so the result needs a check before it is called. T must be the
  // pointer type of that very function, because the cast checks nothing, and the pointer is good
  // only while this Library lives.
  template <typename T> T entry(const char *name) const { return reinterpret_cast<T>(dlsym(handle, name)); }
};

class EntryPoints : public ::testing::TestWithParam<const char *> {};

} // namespace

TEST_P(EntryPoints, AnalyseApplyAndRelease) {
  Library lib(GetParam());
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  auto create = lib.entry<VTL_CreateEngine_t>("VTL_CreateEngine");
  auto setRecord = lib.entry<VTL_SetFilterRecord_t>("_SetFilterRecord");
  auto calc = lib.entry<VTL_Calc_t>("VTL_Calc");
  auto faceCount = lib.entry<VTL_FAEFaceCount_t>("VTL_FAEFaceCount");
  auto enumFaces = lib.entry<VTL_EnumFAEFaceRect_t>("VTL_EnumFAEFaceRect");
  auto tint = lib.entry<VTL_AbnormalTintDetected_t>("VTL_AbnormalTintDetected");
  auto apply = lib.entry<VTL_Apply_t>("VTL_Apply");
  auto single = lib.entry<VTL_SetSingleThreadedEngine_t>("VTL_SetSingleThreadedEngine");
  auto releaseProfile = lib.entry<VTL_ReleaseProfile_t>("VTL_ReleaseProfile");
  auto destroy = lib.entry<VTL_DestroyEngine_t>("VTL_DestroyEngine");
  ASSERT_TRUE(create && setRecord && calc && faceCount && enumFaces && tint && apply && single &&
              releaseProfile && destroy);
  // Only the entry points are visible; the engine's own code is not.
  EXPECT_EQ(dlsym(lib.handle, "_ZN9vtlengine16CorrectionEngine7analyseEPKNS_9ImageViewE"), nullptr);

  VTL_ENGINE engine = create();
  ASSERT_NE(engine, nullptr);
  setRecord(nullptr);
  single(engine, true);

  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  VTL_ENGINE_IMAGE image = portrait.descriptor();
  VTL_PROFILE_HEADER *profile = calc(&image, nullptr, engine, 1, -1, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(profile, nullptr);
  // Failure is one bit of the status, so it is masked out; other bits may be set without failing
  // the test.
  EXPECT_EQ(profile->status & VTL_PROFILE_FAILED, 0);
  const int n = faceCount(profile);
  ASSERT_GE(n, 1);
  int walked = 0;
  // The walk is a cursor: null asks for the first face, the last face returned asks for the next,
  // and null ends it. It must visit as many faces as faceCount reports.
  for (const VTL_FAE_FACE *f = enumFaces(profile, nullptr); f != nullptr; f = enumFaces(profile, f)) {
    EXPECT_GT(f->measureWidth, 0);
    ++walked;
  }
  EXPECT_EQ(walked, n);
  (void)tint(profile, 1);

  VTLCOREPARAM block = defaultBlock();
  block.iMaxStrength = 150;
  block.eAggressiveness = 2;
  // -7 lies outside 0..150, so a strength that apply left untouched would fail the first check
  // below.
  block.iStrength = -7;
  EXPECT_EQ(apply(&image, engine, profile, &block, nullptr, 100, nullptr), 0);
  EXPECT_GE(block.iStrength, 0) << "the strength used is written back";
  EXPECT_LE(block.iStrength, 150);

  // Failures are answers, not crashes: an unusable picture gives a failed profile.
  VTL_ENGINE_IMAGE empty{0, 0, 0, 0, nullptr};
  // A failed profile is still an object: it can be asked for its faces, which are none, and it has
  // to be released like a good one.
  VTL_PROFILE_HEADER *failed = calc(&empty, nullptr, engine, 1, -1, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->status & VTL_PROFILE_FAILED, VTL_PROFILE_FAILED);
  EXPECT_EQ(faceCount(failed), 0);
  EXPECT_EQ(enumFaces(failed, nullptr), nullptr);
  EXPECT_NE(apply(&image, engine, failed, &block, nullptr, 100, nullptr), 0);
  EXPECT_NE(apply(&image, engine, profile, nullptr, nullptr, 100, nullptr), 0);
  // Formats are numbered from 0 and there are eight, so 8 is the first number past the end. The
  // descriptor is a copy, so nothing else differs from the call that succeeded.
  VTL_ENGINE_IMAGE badFormat = image;
  badFormat.format = 8;
  EXPECT_NE(apply(&badFormat, engine, profile, &block, nullptr, 100, nullptr), 0);
  VTL_ENGINE_IMAGE shortStride = image;
  // Two bytes a pixel cannot hold three 8-bit samples, so the rows would overlap.
  shortStride.stride = image.width * 2;
  EXPECT_NE(apply(&shortStride, engine, profile, &block, nullptr, 100, nullptr), 0);
  releaseProfile(failed);
  releaseProfile(profile);
  // Releasing null has to be harmless.
  releaseProfile(nullptr);
  destroy(engine);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, EntryPoints,
                         ::testing::Values("VanteloPro64.so", "VanteloPro64_AVX.so"));

TEST(FaceLibrary, LoadsFromThePluginFolder) {
  Library lib("Face.so");
  EXPECT_NE(lib.handle, nullptr);
}
