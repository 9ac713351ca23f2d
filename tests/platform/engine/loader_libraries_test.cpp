// Loading the outside libraries from a plug-in folder made for each case out of copies of the
// built libraries.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/avxsupport.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const char *const kNoise = "VTLNoise18.so";
const char *const kEngine = "VanteloPro64.so";
const char *const kEngineAvx = "VanteloPro64_AVX.so";
const char *const kFace = "Face.so";
const char *const kRedEye = "redeye.so";
// The build makes every one of them.
const char *const kBuilt[] = {kNoise, kEngine, kEngineAvx, kFace, kRedEye};

// Copies every built library into the folder but the one left out.
void copyBuiltLibraries(const fs::path &folder, const char *except = "") {
  for (const char *name : kBuilt) {
    // Wrapping the name in std::string makes this a comparison of text; two char pointers would be
    // compared by address.
    if (std::string(name) != except) {
      fs::copy_file(fs::path(VTL_PLUGIN_DIR) / name, folder / name);
    }
  }
}

// Each test gets its own folder, so a case can leave a library out, replace it or rename it
// without touching the build's plug-in directory.
class Loader : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp keeps the test body from running, so a missing build is reported by
  // its name instead of as a copy error.
  void SetUp() override {
    for (const char *name : kBuilt) {
      ASSERT_TRUE(fs::exists(fs::path(VTL_PLUGIN_DIR) / name)) << name << " is not built";
    }
  }
  // TearDown also runs after an ASSERT has ended the body early, so a forced no-AVX setting does
  // not reach the next test.
  void TearDown() override { forceNoAvx(false); }

  // Puts a copy of a built library into the folder, under its own or another name.
  void copy(const char *built, const char *as = nullptr) {
    // The loader goes by file name, so a copy under another name poses as that library.
    // Overwriting lets a case replace a file that is already there.
    fs::copy_file(fs::path(VTL_PLUGIN_DIR) / built, m_folder.path() / (as ? as : built),
                  fs::copy_options::overwrite_existing);
  }
  std::string folder() const { return m_folder.path().string(); }

  TempDir m_folder;
};

// Uses EXPECT throughout, so one run names every entry that failed to resolve.
void expectEngineEntries(const CorrectionLibraries &libraries) {
  const CorrectionEntryPoints &e = libraries.entries();
  EXPECT_NE(e.createEngine, nullptr);
  EXPECT_NE(e.setFilterRecord, nullptr);
  EXPECT_NE(e.calc, nullptr);
  EXPECT_NE(e.faeFaceCount, nullptr);
  EXPECT_NE(e.enumFaeFaceRect, nullptr);
  EXPECT_NE(e.abnormalTintDetected, nullptr);
  EXPECT_NE(e.apply, nullptr);
  EXPECT_NE(e.setSingleThreadedEngine, nullptr);
  EXPECT_NE(e.releaseProfile, nullptr);
  EXPECT_NE(e.destroyEngine, nullptr);
  EXPECT_NE(libraries.engine(), nullptr);
}

TEST_F(Loader, EveryLibraryLoadsWithItsEntriesAndTheAvxBuildWhereSupported) {
  copyBuiltLibraries(m_folder.path());
  CorrectionLibraries libraries;
  ASSERT_TRUE(libraries.load(folder()));
  EXPECT_TRUE(libraries.engineLoaded());
  EXPECT_TRUE(libraries.faceLoaded());
  EXPECT_TRUE(libraries.engineFeature());
  EXPECT_TRUE(libraries.beautifyFeature());
  // The expectation follows the processor, so the test holds on machines with and without AVX.
  EXPECT_EQ(libraries.engineFile(), processorSupportsAvx() ? kEngineAvx : kEngine);
  expectEngineEntries(libraries);
  EXPECT_TRUE(libraries.noiseFeature());
  EXPECT_TRUE(libraries.redEyeFeature());
  libraries.setSingleThreaded(true);

  // Releasing must clear the entries and the engine as well as the count, or callers would keep
  // pointers into unloaded code. The second release below has nothing left to free and must do no
  // harm.
  libraries.release();
  EXPECT_EQ(libraries.loadedCount(), 0);
  EXPECT_EQ(libraries.engine(), nullptr);
  EXPECT_EQ(libraries.entries().calc, nullptr);
  EXPECT_FALSE(libraries.engineFeature());
  libraries.release();
}

TEST_F(Loader, WithoutAvxThePlainBuildIsTaken) {
  copyBuiltLibraries(m_folder.path());
  // Has to come before load, which picks the build. Both builds are in the folder, so only this
  // setting can lead to the plain one.
  forceNoAvx(true);
  CorrectionLibraries libraries;
  ASSERT_TRUE(libraries.load(folder()));
  EXPECT_EQ(libraries.engineFile(), kEngine);
  expectEngineEntries(libraries);
}

TEST_F(Loader, EachMissingLibrarySwitchesOnlyItsOwnFeatureOff) {
  // Read before the loop forces anything, so the table is built from the machine's own answer.
  const bool avx = processorSupportsAvx();
  struct Case {
    const char *missing;
    bool forceNoAvx;
    // Also gives the expected engine feature and instance: both are expected exactly when this
    // name is not empty. With AVX forced off and the plain build missing, the AVX file in the
    // folder is not taken as a substitute.
    std::string engineFile;
    bool face;
  } cases[] = {
      {kEngineAvx, false, kEngine, true},
      {kEngine, false, avx ? kEngineAvx : "", true},
      {kEngine, true, "", true},
      {kFace, false, avx ? kEngineAvx : kEngine, false},
      {kNoise, false, avx ? kEngineAvx : kEngine, true},
      {kRedEye, false, avx ? kEngineAvx : kEngine, true},
  };
  for (const Case &c : cases) {
    TempDir folder;
    copyBuiltLibraries(folder.path(), c.missing);
    forceNoAvx(c.forceNoAvx);
    // Declared after the folder and so destroyed before it.
    CorrectionLibraries libraries;
    // One missing library is no failure; load still succeeds with the others.
    EXPECT_TRUE(libraries.load(folder.path().string())) << c.missing;
    EXPECT_EQ(libraries.engineFile(), c.engineFile) << c.missing;
    EXPECT_EQ(libraries.engineFeature(), !c.engineFile.empty()) << c.missing;
    EXPECT_EQ(libraries.engine() != nullptr, !c.engineFile.empty()) << c.missing;
    EXPECT_EQ(libraries.faceLoaded(), c.face) << c.missing;
    if (std::string(c.missing) == kNoise) {
      EXPECT_FALSE(libraries.noiseFeature());
    }
    if (std::string(c.missing) == kRedEye) {
      EXPECT_FALSE(libraries.redEyeFeature());
    }
    forceNoAvx(false);
  }
}

TEST_F(Loader, NoLibraryMeansNoPlatform) {
  CorrectionLibraries libraries;
  // The folder exists but is empty here; the last check uses a path that does not exist. Both
  // simply return false.
  EXPECT_FALSE(libraries.load(folder()));
  EXPECT_EQ(libraries.loadedCount(), 0);
  EXPECT_FALSE(libraries.engineFeature());
  EXPECT_FALSE(libraries.noiseFeature());
  EXPECT_FALSE(libraries.redEyeFeature());
  EXPECT_FALSE(libraries.load((m_folder.path() / "no such folder").string()));
}

TEST_F(Loader, AFileThatIsNoLibraryCountsAsMissing) {
  ASSERT_TRUE(writeFileBytes(m_folder.file(kEngine), {'n', 'o', 't', ' ', 'E', 'L', 'F'}));
  // A directory under a library's name exists as a path but cannot be loaded, so checking for
  // existence alone would not be enough.
  fs::create_directory(m_folder.path() / kFace);
  CorrectionLibraries libraries;
  EXPECT_FALSE(libraries.load(folder()));
  // The same object loads again after a failure. One real library is now enough for success, while
  // the text file still counts as no engine.
  copy(kFace, kNoise);
  EXPECT_TRUE(libraries.load(folder()));
  EXPECT_FALSE(libraries.engineLoaded());
  EXPECT_TRUE(libraries.noiseLoaded());
}

TEST_F(Loader, ALibraryWithoutTheEntriesIsLoadedAndItsCallsAreSkipped) {
  // The face-detection library offers none of the engine's, noise or red-eye entries.
  copy(kFace, kEngine);
  copy(kFace, kNoise);
  copy(kFace, kRedEye);
  CorrectionLibraries libraries;
  ASSERT_TRUE(libraries.load(folder()));
  // The face library is not present under its own name, so only the three renamed copies count.
  EXPECT_EQ(libraries.loadedCount(), 3);
  // The features follow whether a file was loaded, not whether its entries were found. They can be
  // on while the entry pointers are null, so each entry needs its own check before a call.
  EXPECT_TRUE(libraries.engineFeature());
  EXPECT_TRUE(libraries.noiseFeature());
  EXPECT_TRUE(libraries.redEyeFeature());
  EXPECT_EQ(libraries.engine(), nullptr);
  EXPECT_EQ(libraries.entries().calc, nullptr);
  EXPECT_EQ(libraries.entries().noiseDetect, nullptr);
  EXPECT_EQ(libraries.entries().reDetectAutoEx, nullptr);
  libraries.setSingleThreaded(true);

  ImageBuffer image;
  ASSERT_TRUE(image.allocateImage(64, 48, 8, 3));
  AnalysisRequest request;
  request.analysed = describeImage(image);
  request.preview = describeImage(image);
  // All three steps are switched on, so analyze meets the null entries of each. It still returns
  // true and just leaves no profile and no findings.
  request.engineOn = libraries.engineFeature();
  request.noiseOn = libraries.noiseFeature();
  request.redEyeOn = libraries.redEyeFeature();
  EngineSession session(libraries);
  EXPECT_TRUE(session.analyze(request));
  EXPECT_EQ(session.profile(), nullptr);
  EXPECT_FALSE(session.noiseFound(0));
  EXPECT_FALSE(session.redEyeDone());
}

} // namespace
