/*
 * Checks the face analysis from the call through the library's operations table down to single
 * steps such as the iris pair check and the cheek boxes. A call checks the faces, finds or adds a
 * cache entry for each face it accepts, measures what the entry lacks and records finished
 * features in readyFeatures. Tests that run Beauty_RunFaceAnalysis directly on a face bind the
 * image and supply the cache themselves, and must detach that cache before the library object is
 * destroyed.
 */
#include "faceengine/analysis/faceanalysis.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "faceengine/analysis/catchlightprep.h"
#include "faceengine/engine/beautybinding.h"
#include "tests/faceengine/analysis/analysistestkit.h"

namespace {

// These features need no measurements, so their bits are expected even for a face without an eye
// box.
constexpr std::uint32_t kNoAnalysisNeeded =
    BeautyFeature_SkinSmoothing | BeautyFeature_SkinToning | BeautyFeature_BlemishRemoval;

TEST(FaceAnalysis, FacesWithoutIdsGetOneEntryEach) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 800, 400);
  GeneratedFace a(0, 100, 200, 120), b(0, 500, 600, 120);
  const BeautyFace faces[2] = {a.face, b.face};
  std::int32_t ids[2] = {-1, -1};
  t.library.operations->analyseFaces(&t.library, &picture.image, faces, 2, ids);
  ASSERT_EQ(t.library.cacheCount, 2);
  // An id of 0 asks for a number; numbering starts at 1 and the same numbers go back in ids.
  EXPECT_EQ(t.entries()[0].faceId, 1);
  EXPECT_EQ(t.entries()[1].faceId, 2);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  // Each entry holds its own face: the cheek boxes lie under that face's eyes.
  EXPECT_LT(t.entries()[0].cheekBoxes[1].x, 300);
  EXPECT_GT(t.entries()[1].cheekBoxes[0].x, 400);
}

TEST(FaceAnalysis, BadFacesChangeNothing) {
  struct Case {
    const char *what;
    void (*change)(BeautyFace *);
  };
  const Case cases[] = {
      {"duplicate ids", [](BeautyFace *f) { f[1].id = f[0].id; }},
      {"empty face box", [](BeautyFace *f) { f[1].rect.width = 0; }},
  };
  // One bad face refuses the whole call: the good face with id 7 gets no entry either.
  for (const Case &c : cases) {
    TestLibrary t;
    AnalysisPicture picture(BeautyFormat_Planar420, 800, 400);
    GeneratedFace a(7, 100, 200, 120), b(8, 500, 600, 120);
    BeautyFace faces[2] = {a.face, b.face};
    c.change(faces);
    EXPECT_EQ(t.library.operations->analyseFaces(&t.library, &picture.image, faces, 2, nullptr), FaceStatus_BadArgument) << c.what;
    EXPECT_EQ(t.library.cache, nullptr) << c.what;
  }
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 800, 400);
  GeneratedFace a(7, 100, 200, 120);
  EXPECT_EQ(t.library.operations->analyseFaces(&t.library, &picture.image, &a.face, 0, nullptr), FaceStatus_BadArgument);
  EXPECT_EQ(t.library.operations->analyseFaces(&t.library, nullptr, &a.face, 1, nullptr), FaceStatus_BadArgument);
}

TEST(FaceAnalysis, AFaceThatDoesNotFitThePictureIsLeftOutAndTheOthersAreAnalysed) {
  struct Case {
    const char *what;
    void (*change)(BeautyFace *);
  };
  const Case cases[] = {
      {"face across the picture's edge", [](BeautyFace *f) { f[1].rect.x = 700; }},
      {"eye box off the face", [](BeautyFace *f) { f[1].eyeBox1.x = 100; }},
  };
  // The face box is 200 wide, so x = 700 ends at 900 in a picture of 800; the second case puts the
  // eye box at 100 while the face starts at 450.
  for (const Case &c : cases) {
    TestLibrary t;
    AnalysisPicture picture(BeautyFormat_Planar420, 800, 400);
    GeneratedFace a(7, 100, 200, 120), b(8, 500, 600, 120);
    BeautyFace faces[2] = {a.face, b.face};
    c.change(faces);
    // Only the refusal is ruled out, as the status of the remaining face's stages is not what is
    // tested.
    EXPECT_NE(t.library.operations->analyseFaces(&t.library, &picture.image, faces, 2, nullptr),
              FaceStatus_BadArgument)
        << c.what;
    ASSERT_NE(t.library.cache, nullptr) << c.what;
    bool first = false, second = false;
    for (std::int32_t i = 0; i < t.library.cacheCount; ++i) {
      first = first || t.library.cache[i].faceId == 7;
      second = second || t.library.cache[i].faceId == 8;
    }
    EXPECT_TRUE(first) << c.what;
    EXPECT_FALSE(second) << c.what;

    // With no face that fits there is nothing to analyse.
    TestLibrary none;
    // Both places now hold the face that does not fit. The new id matters: equal ids would be
    // refused with the same status and hide the case.
    faces[0] = faces[1];
    faces[0].id = 9;
    EXPECT_EQ(none.library.operations->analyseFaces(&none.library, &picture.image, faces, 2, nullptr),
              FaceStatus_BadArgument)
        << c.what;
    EXPECT_EQ(none.library.cache, nullptr) << c.what;
  }
}

TEST(FaceAnalysis, AFacePassedAgainReusesItsEntry) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 800, 400);
  GeneratedFace a(7, 100, 200, 120), b(9, 500, 600, 120);
  t.library.operations->analyseFaces(&t.library, &picture.image, &a.face, 1, nullptr);
  ASSERT_EQ(t.library.cacheCount, 1);
  const std::uint32_t ready = t.entries()[0].readyFeatures;
  EXPECT_EQ(ready & BeautyFeature_Blush, BeautyFeature_Blush);
  // A block marked done is never measured again.
  t.entries()[0].cheekBoxes[0] = {1, 2, 3, 4};
  // The known face comes second here, yet it keeps entry 0 and the new face is added behind it.
  const BeautyFace both[2] = {b.face, a.face};
  t.library.operations->analyseFaces(&t.library, &picture.image, both, 2, nullptr);
  ASSERT_EQ(t.library.cacheCount, 2);
  EXPECT_EQ(t.entries()[0].faceId, 7);
  EXPECT_EQ(t.entries()[1].faceId, 9);
  // The planted box is still there, so the cheek stage was skipped for this face.
  EXPECT_EQ(t.entries()[0].cheekBoxes[0].x, 1);
  // Face slimming answers for the faces of the latest call together; the face's own bits come back.
  EXPECT_EQ(t.entries()[0].readyFeatures & ~BeautyFeature_FaceSlimming, ready & ~BeautyFeature_FaceSlimming);
}

TEST(FaceAnalysis, AMovedFaceIsMeasuredAgain) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 800, 400);
  GeneratedFace a(7, 100, 200, 120), moved(7, 300, 400, 120);
  t.library.operations->analyseFaces(&t.library, &picture.image, &a.face, 1, nullptr);
  ASSERT_EQ(t.library.cacheCount, 1);
  const std::int32_t before = t.entries()[0].cheekBoxes[0].x;
  t.library.operations->analyseFaces(&t.library, &picture.image, &moved.face, 1, nullptr);
  ASSERT_EQ(t.library.cacheCount, 1);
  // Eye distance and box sizes are unchanged, so the cheeks shift by exactly the 200 pixels the
  // eyes moved.
  EXPECT_EQ(t.entries()[0].cheekBoxes[0].x, before + 200) << "the cheeks follow the face's new box";
  EXPECT_EQ(t.entries()[0].cheekFaceWidth, moved.face.rect.width);
}

TEST(FaceAnalysis, FacesWithoutEyeBoxesKeepOnlyTheBitsThatNeedNoAnalysis) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 400);
  GeneratedFace a(3, 100, 200, 120);
  // One empty eye box is enough for the face to count as having none.
  a.face.eyeBox1.width = 0;
  t.library.operations->analyseFaces(&t.library, &picture.image, &a.face, 1, nullptr);
  ASSERT_EQ(t.library.cacheCount, 1);
  EXPECT_EQ(t.entries()[0].readyFeatures, kNoAnalysisNeeded);
  EXPECT_EQ(t.entries()[0].cheeksReady, 0);
  std::uint32_t value = 0;
  EXPECT_EQ(Beauty_QueryFaceValue(&t.library, 3, &value), FaceStatus_Ok);
  EXPECT_EQ(value, kNoAnalysisNeeded);
}

TEST(FaceAnalysis, IdsComeBackWithEyeBoxesAndLargerFacesFirst) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 900, 500);
  GeneratedFace noEyes(1, 100, 200, 120), small(2, 350, 420, 120), large(3, 600, 760, 150);
  noEyes.face.eyeBox2.height = 0;
  const BeautyFace faces[3] = {noEyes.face, small.face, large.face};
  std::int32_t ids[3] = {};
  t.library.operations->analyseFaces(&t.library, &picture.image, faces, 3, ids);
  // Face boxes are 320, 140 and 200 wide for ids 3, 2 and 1: the face without eyes comes last
  // although it is wider than the small one.
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 1);
  std::int32_t one = 0;
  t.library.operations->analyseFaces(&t.library, &picture.image, &small.face, 1, &one);
  // The list covers the faces of the current call, so the larger face 3 from before does not come
  // up.
  EXPECT_EQ(one, 2);
}

// A V-first semi-planar picture whose chroma plane is read-only memory: any write faults.
TEST(FaceAnalysis, VFirstChromaIsReadInPlace) {
  TestLibrary t;
  const std::int32_t w = 400, h = 400;
  std::vector<std::uint8_t> luma(static_cast<std::size_t>(w * h), 120);
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t chromaBytes = static_cast<std::size_t>(w * h / 2);
  // mprotect works on whole pages, so the size is rounded up: 80000 bytes take 20 pages of 4096.
  const std::size_t mapped = (chromaBytes + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page) *
                             static_cast<std::size_t>(page);
  void *block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  auto *chroma = static_cast<std::uint8_t *>(block);
  for (std::size_t i = 0; i < chromaBytes; ++i)
    chroma[i] = i % 2 ? 110 : 160;
  // Locked only after the fill; from here on a write to the chroma ends the test with a fault.
  ASSERT_EQ(mprotect(block, mapped, PROT_READ), 0);
  BeautyImage image{};
  image.format = BeautyFormat_SemiPlanar420Swapped;
  image.width = w;
  image.height = h;
  image.planes[0] = {w, luma.data()};
  image.planes[1] = {w, chroma};
  GeneratedFace a(4, 100, 200, 120);
  t.library.operations->analyseFaces(&t.library, &image, &a.face, 1, nullptr);
  EXPECT_EQ(t.library.cacheCount, 1);
  // After the call neither the caller's format nor the library's binding shows a swap.
  EXPECT_EQ(image.format, BeautyFormat_SemiPlanar420Swapped);
  EXPECT_EQ(t.library.bound.chromaSwapped, 0);
  EXPECT_EQ(chroma[0], 160);
  munmap(block, mapped);
}

TEST(FaceAnalysis, InnerLipPointsReachTheCallersLandmarks) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 400);
  GeneratedFace a(5, 100, 200, 120);
  t.library.operations->analyseFaces(&t.library, &picture.image, &a.face, 1, nullptr);
  // GeneratedFace leaves points 62 to 67 at zero and its face points into a.points, so values here
  // were written by the analysis.
  for (int i = 62; i < 68; ++i)
    EXPECT_NE(a.points[static_cast<std::size_t>(i)].x, 0) << i;
  EXPECT_EQ(t.test.liveBlocks.load(), 1) << "only the cache stays";
}

TEST(FaceAnalysis, CacheThatCannotGrowIsOutOfMemory) {
  TestLibrary t(1);
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 400);
  GeneratedFace a(5, 100, 200, 120);
  EXPECT_EQ(t.library.operations->analyseFaces(&t.library, &picture.image, &a.face, 1, nullptr), FaceStatus_OutOfMemory);
  EXPECT_EQ(t.library.cache, nullptr);
  // When the cache cannot be allocated, the call ends with the caller's landmarks as they were.
  EXPECT_EQ(a.points[62].x, 0);
}

struct IrisCase {
  std::int32_t r1, r2, distance;
  std::int32_t accepted;
};

class IrisPair : public ::testing::TestWithParam<IrisCase> {};

TEST_P(IrisPair, RadiiAndDistanceDecide) {
  const IrisCase &c = GetParam();
  BeautyEyeAnalysis a{}, b{};
  a.radius = c.r1;
  b.radius = c.r2;
  a.centreX = 50;
  b.centreX = 50 + c.distance;
  a.centreY = b.centreY = 40;
  EXPECT_EQ(Beauty_AcceptIrisPair(&a, &b), c.accepted);
}

// With both radii at 10 the centres must be 70 to 139 apart, at least seven radii and under
// fourteen. The pair of 10 and 20 and the one with a radius of 0 are refused.
INSTANTIATE_TEST_SUITE_P(Pairs, IrisPair,
                         ::testing::Values(IrisCase{10, 14, 120, 1}, IrisCase{10, 20, 150, 0}, IrisCase{10, 10, 200, 0},
                                           IrisCase{10, 10, 70, 1}, IrisCase{10, 10, 69, 0}, IrisCase{10, 10, 139, 1},
                                           IrisCase{10, 10, 140, 0}, IrisCase{0, 10, 50, 0}));

TEST(CheekBoxes, UprightFaceHasCheeksBelowAndOutside) {
  BeautyFace face{};
  face.eyeBox1 = {80, 80, 40, 40};
  face.eyeBox2 = {180, 80, 40, 40};
  BeautyRect cheeks[2];
  Beauty_ComputeCheekBoxes(&face, cheeks);
  // The eye centres are 100 apart, and the cheek centres lie a quarter of that further out and 0.6
  // of it further down.
  EXPECT_EQ(cheeks[0].x + cheeks[0].width / 2, 100 - 25);
  EXPECT_EQ(cheeks[0].y + cheeks[0].height / 2, 100 + 60);
  EXPECT_EQ(cheeks[1].x + cheeks[1].width / 2, 200 + 25);
  EXPECT_EQ(cheeks[1].y + cheeks[1].height / 2, 100 + 60);
  EXPECT_EQ(cheeks[1].width, 40);
}

// An entry whose irises were accepted, the second one's box reaching past the right border.
TEST(Catchlight, IrisBoxPastTheBorderIsRejectedUntilTheNextAnalysis) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 300);
  ASSERT_EQ(Beauty_BindImage(&t.library, 0, nullptr, &picture.image, nullptr, nullptr), FaceStatus_Ok);
  BeautyFace face{};
  face.size = 104;
  face.id = 6;
  face.rect = {200, 50, 200, 200};
  face.eyeBox1 = {230, 100, 50, 50};
  face.eyeBox2 = {330, 100, 50, 50};
  BeautyFaceAnalysis entry{};
  entry.faceId = 6;
  // Despite their names these three fields carry the face rectangle's x, y and width, so that the
  // entry agrees with the face passed below.
  entry.reserved0 = face.rect.x;
  entry.mouth.reserved = face.rect.y;
  entry.eyeWord = face.rect.width;
  entry.eyesFound = 1;
  entry.eyeFaceWidth = 200;
  entry.eyes[0] = {{40, 60, 30, 30}, 1, 0, 55, 80, 10, 70, 90};
  // Positions are relative to the face box: the iris spans 185 to 205, beyond the face's width of
  // 200.
  entry.eyes[1] = {{180, 60, 20, 30}, 1, 0, 195, 80, 10, 70, 90};
  t.library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(&entry);
  t.library.cacheCount = 1;
  t.library.config.catchlightLevel = 1;
  Beauty_RunFaceAnalysis(&t.library, &picture.image, &face, 1, std::int32_t(0));
  // The first call prepares the boxes but searches no points and leaves the feature's bit clear;
  // the second call sets the bit.
  EXPECT_EQ(entry.catchlightPrepared, 1);
  EXPECT_EQ(entry.catchlightPointsSearched, 0);
  EXPECT_EQ(entry.readyFeatures & BeautyFeature_Catchlight, 0u);
  // The 21-pixel box would run from 185 to 206, and the clip at 200 takes 6 columns off.
  EXPECT_EQ(entry.catchlightEyes[1].area.width, 2 * 10 + 1 - 6) << "the square iris box is clipped to the face";
  Beauty_RunFaceAnalysis(&t.library, &picture.image, &face, 1, std::int32_t(0));
  EXPECT_EQ(entry.readyFeatures & BeautyFeature_Catchlight, BeautyFeature_Catchlight);
  // The entry lives on the stack, and ~TestLibrary would otherwise hand it to the function that
  // frees the cache.
  t.library.cache = nullptr;
  t.library.cacheCount = 0;
}

TEST(FaceAnalysis, NoFacesFindNothingToDo) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 400);
  // analyseFaces refuses a count of zero as a bad argument; this inner call reports that nothing
  // was found.
  EXPECT_EQ(Beauty_RunFaceAnalysis(&t.library, &picture.image, nullptr, 0, std::int32_t(0)), FaceStatus_NothingFound);
}

} // namespace

namespace {

// The per-face driver's own cache: renumbered faces 0, 1 and only the enabled feature's stage.
TEST(FaceAnalysis, DriverCacheRunsOnlyTheEnabledStages) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 800, 400);
  ASSERT_EQ(Beauty_BindImage(&t.library, 0, nullptr, &picture.image, nullptr, nullptr), FaceStatus_Ok);
  // Ids are the entry indices here, and 0 is kept as an id instead of being replaced by a number
  // from 1.
  GeneratedFace a(0, 100, 200, 120), b(1, 500, 600, 120);
  const BeautyFace faces[2] = {a.face, b.face};
  std::vector<BeautyFaceAnalysis> cache(2);
  std::memset(static_cast<void *>(cache.data()), 0, 2 * sizeof(BeautyFaceAnalysis));
  t.library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(cache.data());
  t.library.cacheCount = 2;
  t.library.config.blushLevel = 3;
  EXPECT_EQ(Beauty_RunFaceAnalysis(&t.library, &picture.image, faces, 2, nullptr), FaceStatus_Ok);
  for (std::int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cache[static_cast<std::size_t>(i)].faceId, i);
    // Exactly one bit is set: the features that need no analysis are not added on this path.
    EXPECT_EQ(cache[static_cast<std::size_t>(i)].readyFeatures, BeautyFeature_Blush);
    EXPECT_EQ(cache[static_cast<std::size_t>(i)].mouth.upperLip, nullptr) << "the mouth stage was not wanted";
    EXPECT_EQ(cache[static_cast<std::size_t>(i)].eyeFaceWidth, 0) << "nor the iris stage";
  }
  // The vector owns this memory, so the library must not free it.
  t.library.cache = nullptr;
  t.library.cacheCount = 0;
}

} // namespace
