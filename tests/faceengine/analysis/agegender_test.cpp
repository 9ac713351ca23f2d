/*
 * Drives the age and gender classifier through its module table and its direct functions, from
 * creation and parameters to classification and results. A classifier must be created and given
 * records before it can classify, and results are then read by face index. The fixture's counting
 * allocator can make a chosen allocation fail, and it shows whether blocks are left over.
 * Reference faces are also run through the patch, network and category steps by hand, to compare
 * with the classifier's answer. The category mapping has a table test that needs no classifier.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "faceengine/analysis/agegender.h"
#include "faceengine/analysis/agegendercategory.h"
#include "faceengine/analysis/agegenderpatch.h"
#include "faceengine/kit/facetestallocator.h"
#include "faceengine/network/agegendernetwork.h"
#include "tests/faceengine/analysis/agegendertestkit.h"

namespace {

class AgeGenderTest : public testing::Test {
protected:
  void SetUp() override { FaceTestAllocator_Init(&m_allocator, 0); }
  // The classifier has to be destroyed before the blocks are counted, since its own memory comes
  // from m_allocator. Tests that create none are still checked for leaks.
  void TearDown() override {
    if (m_classifier) {
      EXPECT_EQ(AgeGender_Destroy(m_classifier), 0);
    }
    EXPECT_EQ(m_allocator.liveBlocks.load(), 0);
  }
  // Keeps the classifier in m_classifier, so TearDown destroys it and the other helpers can use
  // it. A test should call this once, because a second call would overwrite the pointer to the
  // first classifier.
  AgeGenderClassifier *create() {
    const AgeGenderModule *module = AgeGender_GetModule();
    EXPECT_EQ(module->operations->create(module, &m_allocator.base, &m_classifier), 0);
    return m_classifier;
  }
  // The size is passed freely, not taken from the struct, so tests can claim a block shorter or
  // longer than the one they hand over.
  FaceEngineStatus setParameters(std::uint32_t size, std::uint32_t capacity, std::uint32_t mode) {
    const AgeGenderParams params = {size, capacity, mode};
    return m_classifier->operations->setParameters(m_classifier, &params);
  }
  // Both values start at -1, so a call that fails without writing can't pass for category 0.
  std::int32_t category(std::int32_t index) {
    std::int32_t value = -1, confidence = -1;
    EXPECT_EQ(AgeGender_GetFaceResult(m_classifier, index, &value, &confidence), 0);
    return value;
  }
  FaceTestAllocator m_allocator;
  AgeGenderClassifier *m_classifier = nullptr;
};

TEST_F(AgeGenderTest, ModuleInfoAndCreation) {
  const AgeGenderModule *module = AgeGender_GetModule();
  ASSERT_NE(module, nullptr);
  const AgeGenderInfo *info = module->operations->getInfo(module);
  EXPECT_EQ(info->size, 32u);
  EXPECT_EQ(info->version, 0x01001BF6u);
  EXPECT_EQ(info->numbers[0], 6);
  EXPECT_EQ(info->numbers[1], 4);
  EXPECT_STREQ(info->versionText, "1-0-26-502");
  // "Mmm dd yyyy hh:mm:ss"
  EXPECT_EQ(std::strlen(info->buildDate), 20u);
  // The date and its space take 12 characters, so the colons of the time stand at 14 and 17.
  EXPECT_EQ(info->buildDate[17], ':');

  EXPECT_EQ(module->operations->create(module, &m_allocator.base, nullptr), -4);
  // A non-null filler value, which is not dereferenced here: the failing create has to overwrite
  // it with null.
  AgeGenderClassifier *none = reinterpret_cast<AgeGenderClassifier *>(&m_allocator);
  EXPECT_EQ(module->operations->create(module, nullptr, &none), -1);
  EXPECT_EQ(none, nullptr);
  // Starts at 7 to show that the unsupported call still sets its output to 0.
  std::intptr_t out = 7;
  EXPECT_EQ(module->operations->reserved(module, 1, 2, &out), -6);
  EXPECT_EQ(out, 0);

  AgeGenderClassifier *classifier = create();
  ASSERT_NE(classifier, nullptr);
  EXPECT_EQ(classifier->capacity, 20);
  EXPECT_EQ(classifier->tracking, 1);
  EXPECT_EQ(classifier->ownsAllocator, 0);
  // A new classifier's order table points at the records in their own sequence, and id 0 marks a
  // record without a face.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(classifier->order[i], &classifier->records[i]);
    EXPECT_EQ(classifier->records[i].faceId, 0);
  }
  EXPECT_EQ(classifier->operations->reserved3(classifier), -6);
  EXPECT_EQ(AgeGender_Destroy(nullptr), -4);
}

TEST_F(AgeGenderTest, CreationOutOfMemoryLeavesNothing) {
  // Creation makes at least four allocations. Whichever of them fails, the blocks obtained before
  // it must be given back and the output set to null.
  for (std::uint32_t failAt = 1; failAt <= 4; ++failAt) {
    FaceTestAllocator_Init(&m_allocator, failAt);
    AgeGenderClassifier *classifier = reinterpret_cast<AgeGenderClassifier *>(&m_allocator);
    // The result goes into a local pointer, so m_classifier stays null and TearDown has nothing to
    // destroy.
    EXPECT_EQ(AgeGender_Create(AgeGender_GetModule(), &m_allocator.base, &classifier), -3) << failAt;
    EXPECT_EQ(classifier, nullptr);
    EXPECT_EQ(m_allocator.liveBlocks.load(), 0);
  }
}

TEST_F(AgeGenderTest, ParameterBlocks) {
  create();
  struct Case {
    std::uint32_t size, capacity, mode;
    FaceEngineStatus status;
    std::int32_t capacityAfter, tracking;
  };
  // Mode 1 turns tracking off and mode 0 turns it on. Sizes 8 and 11 don't cover the whole mode
  // field, so it is ignored and tracking is on, even with mode 5 in the block. Size 7 is too short
  // to be accepted, while 16 is accepted. Mode 2 is refused and leaves no records, and capacity 0
  // is a success without records.
  const Case cases[] = {
      {12, 100, 1, 0, 100, 0}, {8, 5, 1, 0, 5, 1},  {12, 7, 0, 0, 7, 1}, {12, 3, 2, -4, 0, 1},
      {7, 100, 1, -4, 0, 0},   {12, 0, 1, 0, 0, 0}, {11, 9, 5, 0, 9, 1}, {16, 4, 1, 0, 4, 0},
  };
  for (const Case &c : cases) {
    // Starts from one record with tracking off, so that a result of tracking on must come from the
    // call under test. The size 7 case skips this and keeps the state of the case before it.
    if (c.size > 7) {
      ASSERT_EQ(setParameters(12, 1, 1), 0);
    }
    const std::int32_t trackingBefore = m_classifier->tracking;
    EXPECT_EQ(setParameters(c.size, c.capacity, c.mode), c.status) << c.size << " " << c.capacity;
    EXPECT_EQ(m_classifier->capacity, c.capacityAfter) << c.size << " " << c.capacity;
    // A block that is too short must leave tracking untouched.
    EXPECT_EQ(m_classifier->tracking, c.size > 7 ? c.tracking : trackingBefore);
    // The records pointer is null exactly when the capacity is 0.
    EXPECT_EQ(m_classifier->records == nullptr, c.capacityAfter == 0);
  }
  EXPECT_EQ(m_classifier->operations->setParameters(m_classifier, nullptr), -4);
  EXPECT_EQ(AgeGender_SetParameters(nullptr, nullptr), -4);
  // A capacity no allocation holds is out of memory, and leaves no buffers.
  EXPECT_EQ(setParameters(12, 0x40000000u, 1), -3);
  EXPECT_EQ(m_classifier->capacity, 0);
}

TEST_F(AgeGenderTest, ClassificationChecksInOrder) {
  create();
  GrayPicture picture(200, 200);
  std::vector<AgeGenderFace> faces(3, faceAt(1, 80, 100, 120, 100));
  // These copies share the pixels of picture but have their own plane fields, so spoiling one
  // leaves the good image usable.
  BeautyImage noData = picture.image;
  noData.planes[0].data = nullptr;
  BeautyImage noStride = picture.image;
  noStride.planes[0].stride = 0;
  BeautyImage colour = picture.image;
  colour.format = BeautyFormat_Rgb24;
  const auto classify = [&](const BeautyImage *image, AgeGenderFace *list, std::int32_t count) {
    return m_classifier->operations->classify(m_classifier, 1, list, count, image);
  };
  // Called directly, because a null classifier has no operations table to go through.
  EXPECT_EQ(AgeGender_Classify(nullptr, 1, faces.data(), 1, &picture.image), -4);
  EXPECT_EQ(classify(nullptr, faces.data(), 1), -4);
  EXPECT_EQ(classify(&noData, faces.data(), 1), -4);
  EXPECT_EQ(classify(&noStride, faces.data(), 1), -4);
  // The data and stride are fine here, so the format alone is refused, with -6 instead of the -4
  // for bad arguments.
  EXPECT_EQ(classify(&colour, faces.data(), 1), -6);
  ASSERT_EQ(setParameters(12, 2, 1), 0);
  EXPECT_EQ(classify(&picture.image, faces.data(), 3), -4) << "more faces than records";
  // A refused call must not leave a count behind that would let results be read.
  EXPECT_EQ(m_classifier->faceCount, 0);
  EXPECT_EQ(classify(&picture.image, nullptr, 2), -4);
  // A null list is accepted when there are no faces to read from it.
  EXPECT_EQ(classify(&picture.image, nullptr, 0), 0);
  std::int32_t value = 0;
  EXPECT_EQ(AgeGender_GetFaceResult(m_classifier, 0, &value, &value), -4) << "no faces classified";
  EXPECT_EQ(AgeGender_GetFaceResult(nullptr, 0, &value, &value), -4);
  ASSERT_EQ(setParameters(12, 0, 1), 0);
  // One face is also more than a capacity of 0, yet the status is -1 and not -4, so the check for
  // absent records comes before the check of the count.
  EXPECT_EQ(classify(&picture.image, faces.data(), 1), -1);
  EXPECT_EQ(AgeGender_GetFaceResult(m_classifier, 0, &value, &value), -1);
  EXPECT_EQ(AgeGender_GetFaceValue(m_classifier, 0, &value), -1);
}

// Faces in still mode take records in face order, a second classification starts from cleared
// records, and a face without eyes gets no patch and keeps category 0.
TEST_F(AgeGenderTest, StillModeRecordsAndFacesWithoutPatch) {
  create();
  ASSERT_EQ(setParameters(12, 100, 1), 0);
  GrayPicture picture(480, 480, 0);
  // The placed crop is 224 pixels wide and high, so it ends at 352 and fits into the 480 pixel
  // picture.
  PlacedCrop placed = placeCrop(picture, "face1", 128, 128);
  std::vector<AgeGenderFace> faces = {placed.face, faceAt(2, 0, 50, 40, 50), placed.face};
  // Id 0 makes the third face anonymous; all else equals the first, so both must get the same
  // category.
  faces[2].faceId = 0;
  // Copied beforehand, because classify writes the moved eye positions back into the caller's
  // list.
  const AgeGenderFace given = faces[0];
  ASSERT_EQ(m_classifier->operations->classify(m_classifier, 1, faces.data(), 3, &picture.image), 0);
  EXPECT_EQ(m_classifier->faceCount, 3);
  EXPECT_EQ(m_classifier->order[0], &m_classifier->records[0]);
  EXPECT_EQ(m_classifier->order[1], &m_classifier->records[1]);
  EXPECT_EQ(m_classifier->records[0].faceId, given.faceId);
  EXPECT_EQ(m_classifier->records[1].faceId, 2);
  EXPECT_NE(faces[0].eye1X, given.eye1X) << "the eyes move onto the pupils";
  std::int32_t value = -1;
  // The value is 1 for a face that got a patch and 0 for one that didn't.
  EXPECT_EQ(AgeGender_GetFaceValue(m_classifier, 0, &value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(AgeGender_GetFaceValue(m_classifier, 1, &value), 0);
  EXPECT_EQ(value, 0) << "an eye at x = 0 makes no patch";
  EXPECT_EQ(category(1), 0);
  EXPECT_EQ(category(0), category(2)) << "the same face, anonymous or not";
  // Three faces have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_EQ(AgeGender_GetFaceResult(m_classifier, 3, &value, &value), -4);

  // A shorter second list with a new id shows stale data: without clearing, record 1 would still
  // hold id 2 from the first call.
  std::vector<AgeGenderFace> again = {faceAt(9, 0, 50, 40, 50)};
  ASSERT_EQ(m_classifier->operations->classify(m_classifier, 1, again.data(), 1, &picture.image), 0);
  EXPECT_EQ(m_classifier->faceCount, 1);
  EXPECT_EQ(m_classifier->order[0]->faceId, 9);
  EXPECT_EQ(category(0), 0);
  for (int r = 1; r < 100; ++r)
    EXPECT_EQ(m_classifier->order[r]->faceId, 0);
}

// The classifier's result is the category of what the network says of the face's patch, and none of
// the four reference faces (young women) comes out as a man or an older woman: each is a young woman or,
// where the network is unsure, category 0.
TEST_F(AgeGenderTest, ReferenceFacesGetTheCategoryOfTheirPatch) {
  create();
  ASSERT_EQ(setParameters(12, 100, 1), 0);
  std::vector<unsigned char> scratch(AgeGenderNetwork_ScratchBytes());
  for (const char *name : {"face1", "face2", "face3", "face4"}) {
    GrayPicture picture(480, 480, 0);
    PlacedCrop placed = placeCrop(picture, name, 128, 128);
    // Classifying moves the eyes of this copy. The untouched placed.face is needed below, so that
    // the patch built by hand starts from the same points.
    AgeGenderFace face = placed.face;
    ASSERT_EQ(m_classifier->operations->classify(m_classifier, 1, &face, 1, &picture.image), 0);
    std::int32_t got = -1, confidence = -1;
    ASSERT_EQ(AgeGender_GetFaceResult(m_classifier, 0, &got, &confidence), 0);

    std::vector<std::uint8_t> patch(AgeGenderPatchBytes);
    bool built = false;
    ASSERT_EQ(AgeGender_NormaliseFace(&m_allocator.base, &picture.image, &placed.face, patch.data(), &built),
              0);
    // The network takes three interleaved values per pixel, so the gray value of pixel p goes to
    // 3p, 3p + 1 and 3p + 2.
    std::vector<float> input(AgeGenderPatchBytes * 3);
    for (int p = 0; p < AgeGenderPatchBytes; ++p)
      input[3 * p] = input[3 * p + 1] = input[3 * p + 2] = patch[p];
    AgeGenderNetworkOutput out{};
    ASSERT_TRUE(AgeGenderNetwork_Run(input.data(), &out, scratch.data()));
    // Shares are scaled by 65536 and the age by 256, with 0.5 added to round to nearest. An age of
    // 25 becomes 6400.
    const AgeGenderCategory expected =
        AgeGender_CategoryOf({static_cast<std::int32_t>(out.female * 65536 + 0.5f),
                              static_cast<std::int32_t>(out.age * 256 + 0.5f),
                              static_cast<std::int32_t>(out.male * 65536 + 0.5f)});
    EXPECT_EQ(got, expected.category) << name;
    EXPECT_EQ(confidence, expected.confidence) << name;
    EXPECT_TRUE(got == 1 || got == 0) << name << ": age " << out.age << ", female " << out.female;
  }
}

// Every allocation of a classification that fails makes it -3 and leaves no block behind.
TEST_F(AgeGenderTest, RunsOutOfMemoryAtEveryAllocationWithoutLeaks) {
  GrayPicture picture(480, 480, 0);
  const PlacedCrop placed = placeCrop(picture, "face4", 128, 128);
  create();
  ASSERT_EQ(setParameters(12, 4, 1), 0);
  // The classifier and its records stay allocated throughout, so the rounds compare with this
  // count and not with 0.
  const std::int32_t kept = m_allocator.liveBlocks.load();
  // Has no upper bound: the loop ends at the first round whose planned failure lies beyond the
  // last allocation.
  for (std::uint32_t failAt = 1;; ++failAt) {
    const std::uint32_t before = m_allocator.allocations.load();
    // failAt is compared with the running total of allocations, so the count so far is added. With
    // 6 made and failAt 2, the eighth one fails.
    m_allocator.failAt = before + failAt;
    // A fresh copy in each round, as an earlier round may already have moved the eyes.
    AgeGenderFace face = placed.face;
    const FaceEngineStatus status = AgeGender_Classify(m_classifier, 1, &face, 1, &picture.image);
    const bool reached = m_allocator.allocations.load() >= before + failAt;
    // Zero switches the failure off, so that nothing after this call is hit by it.
    m_allocator.failAt = 0;
    EXPECT_EQ(m_allocator.liveBlocks.load(), kept) << "allocation " << failAt;
    if (!reached) {
      EXPECT_EQ(status, 0);
      // The number of the first round that isn't reached is one more than the allocations made, so
      // this asks for at least four.
      EXPECT_GT(failAt, 4u) << "the pass allocates its buffers and the face's";
      break;
    }
    EXPECT_EQ(status, -3) << "allocation " << failAt;
  }
}

TEST(AgeGenderCategory, MappingTable) {
  struct Case {
    double female, age, male;
    std::int32_t category, confidence;
  };
  // Confidence is the gap between the two shares in percent. A gap of 48 is too small and gives
  // category 0, while 50 is enough. Ages below 10 also give 0. Female faces change from 1 to 2 at
  // age 40, and the male cases from 10 up give 4.
  const Case cases[] = {
      {0.95, 25, 0.05, 1, 90}, {0.95, 39.9, 0.05, 1, 90}, {0.95, 40, 0.05, 2, 90}, {0.9, 70, 0.1, 2, 80},
      {0.1, 30, 0.9, 4, 80},   {0.02, 10, 0.98, 4, 96},   {0.99, 8, 0.01, 0, 98},  {0.01, 9.9, 0.99, 0, 98},
      {0.6, 30, 0.4, 0, 20},   {0.74, 50, 0.26, 0, 48},   {0.25, 50, 0.75, 4, 50}, {0.5, 30, 0.5, 0, 0},
  };
  for (const Case &c : cases) {
    // Shares of 0.95 and 0.05 become 62259 and 3277. Their gap is 89.9994 percent of 65536, so the
    // expected 90 needs rounding; cutting off the fraction would give 89.
    const AgeGenderCategory got = AgeGender_CategoryOf({static_cast<std::int32_t>(c.female * 65536 + 0.5),
                                                        static_cast<std::int32_t>(c.age * 256 + 0.5),
                                                        static_cast<std::int32_t>(c.male * 65536 + 0.5)});
    EXPECT_EQ(got.category, c.category) << c.female << " " << c.age << " " << c.male;
    EXPECT_EQ(got.confidence, c.confidence) << c.female << " " << c.age << " " << c.male;
  }
}

} // namespace
