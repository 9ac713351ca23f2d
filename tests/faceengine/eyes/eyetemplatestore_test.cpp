/*
 * Decodes the stored eye templates and checks them against a table of expected sizes, then tries
 * the single-template call with good and bad arguments, a failing allocation and the row mirror. A
 * decoded template is one array: a 16-byte header, an image plane in the sets that have one, and
 * the mask plane last. The table test uses the built-in allocator, the others a counting one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "faceengine/eyes/eyetemplatestore.h"
#include "faceengine/eyes/lzwdecoder.h"
#include "faceengine/kit/facetestallocator.h"

namespace {

// One row per set. sizes holds a width and height pair for each template in index order, so its
// length must equal count.
struct SetCase {
  std::int32_t set;
  std::uint32_t count;
  bool hasImage;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
};

TEST(EyeTemplateStore, HoldsThirtySixTemplatesOfTheirSizesAndPlanes) {
  const std::pair<std::uint32_t, std::uint32_t> lash{415, 310}, shadow{150, 102};
  // The counts 12 + 6 + 12 + 1 + 5 give the 36 checked at the end.
  const SetCase cases[] = {
      {BeautyTemplates_Lashes, 12, false, std::vector<std::pair<std::uint32_t, std::uint32_t>>(12, lash)},
      {BeautyTemplates_Eyeliner, 6, false, std::vector<std::pair<std::uint32_t, std::uint32_t>>(6, lash)},
      {BeautyTemplates_Eyeshadow, 12, false, std::vector<std::pair<std::uint32_t, std::uint32_t>>(12, shadow)},
      {BeautyTemplates_EyeCircles, 1, false, {{150, 100}}},
      {BeautyTemplates_Catchlight, 5, true, {{81, 50}, {180, 130}, {206, 100}, {66, 97}, {137, 129}}},
  };
  std::uint32_t total = 0;
  for (const SetCase &c : cases) {
    const BeautyTemplateSet *set = Beauty_TemplateSet(c.set);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, c.count) << "set " << c.set;
    for (std::uint32_t i = 0; i < set->count; ++i) {
      std::uint32_t kind = 0;
      std::memcpy(&kind, set->entries[i]->block, 4);
      EXPECT_EQ(kind, 2u);
      std::uint8_t *decoded = Beauty_DecodeTemplateEntry(FaceAllocator_Builtin(), set, i);
      ASSERT_NE(decoded, nullptr) << "set " << c.set << " template " << i;
      BeautyTemplateHeader h{};
      ASSERT_TRUE(Beauty_ReadTemplateHeader(decoded, &h));
      EXPECT_EQ(h.width, c.sizes[i].first) << "set " << c.set << " template " << i;
      EXPECT_EQ(h.height, c.sizes[i].second) << "set " << c.set << " template " << i;
      EXPECT_EQ(h.hasImage != 0, c.hasImage);
      EXPECT_NE(h.hasMask, 0u);
      // The 81 x 50 catchlight has two planes: 16 + 2 * 4050 = 8116 bytes. A lash template has
      // one: 16 + 128650 = 128666. The mask offset below skips the image plane by the same rule.
      EXPECT_EQ(Beauty_KitArrayLength(decoded), 16 + h.width * h.height * (c.hasImage ? 2 : 1));
      // Artwork, not an empty plane: something is drawn and something is left clear.
      const std::uint8_t *mask = decoded + 16 + (c.hasImage ? h.width * h.height : 0);
      std::uint32_t covered = 0;
      for (std::uint32_t k = 0; k < h.width * h.height; ++k)
        covered += mask[k] ? 1 : 0;
      EXPECT_GT(covered, 0u);
      EXPECT_LT(covered, h.width * h.height);
      Beauty_FreeKitArray(FaceAllocator_Builtin(), decoded);
      ++total;
    }
  }
  EXPECT_EQ(total, 36u);
}

// library.allocator points into this object, so a copy would still use the original's allocator.
struct LibraryWithAllocator {
  FaceTestAllocator allocator;
  BeautyLibrary library{};
  LibraryWithAllocator() {
    FaceTestAllocator_Init(&allocator, 0);
    library.allocator = FaceTestAllocator_Base(&allocator);
  }
};

TEST(EyeTemplateStore, DecodeTemplateAnswersForItsArguments) {
  LibraryWithAllocator l;
  BeautyImage gray{};
  EXPECT_EQ(Beauty_DecodeTemplate(&l.library, BeautyTemplates_Eyeliner, 6, &gray), FaceStatus_BadArgument)
      << "an index equal to the count";
  EXPECT_EQ(Beauty_DecodeTemplate(&l.library, 9, 0, &gray), FaceStatus_BadArgument) << "an unknown set";
  EXPECT_EQ(Beauty_DecodeTemplate(&l.library, BeautyTemplates_Eyeliner, 0, nullptr), FaceStatus_NothingFound);
  ASSERT_EQ(Beauty_DecodeTemplate(&l.library, BeautyTemplates_Catchlight, 0, &gray), FaceStatus_Ok);
  EXPECT_EQ(gray.format, BeautyFormat_Gray);
  EXPECT_EQ(gray.width, 81u);
  EXPECT_EQ(gray.planes[0].stride, 81);
  // gray now owns pixels, and the next call must refuse it: overwriting the descriptor would lose
  // that block.
  const BeautyImage held = gray;
  EXPECT_EQ(Beauty_DecodeTemplate(&l.library, BeautyTemplates_Lashes, 0, &gray), FaceStatus_NothingFound);
  EXPECT_EQ(std::memcmp(&held, &gray, sizeof gray), 0) << "a descriptor with pixels is left as it was";
  Beauty_ImageFree(l.library.allocator, &gray);
  EXPECT_EQ(l.allocator.liveBlocks.load(), 0) << "the decoded array is freed on every path";
}

TEST(EyeTemplateStore, AFailedDecodeIsOutOfMemory) {
  LibraryWithAllocator l;
  // Replaces the never-failing setup from the constructor, so the first allocation now fails.
  FaceTestAllocator_Init(&l.allocator, 1);
  BeautyImage gray{};
  EXPECT_EQ(Beauty_DecodeTemplate(&l.library, BeautyTemplates_EyeCircles, 0, &gray), FaceStatus_OutOfMemory);
  EXPECT_EQ(gray.planes[0].data, nullptr);
  EXPECT_EQ(l.allocator.liveBlocks.load(), 0);
}

TEST(EyeTemplateStore, MirroringReversesRowsOfGreyImagesOnly) {
  LibraryWithAllocator l;
  BeautyImage gray{};
  ASSERT_EQ(Beauty_ImageAllocGray(l.library.allocator, &gray, 5, 2), FaceStatus_Ok);
  // An odd width leaves the middle column (3 and 8) in place, and two rows show that the reversal
  // stays within a row. The flat 10-byte copy needs a stride of 5.
  const std::uint8_t rows[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::memcpy(gray.planes[0].data, rows, 10);
  EXPECT_EQ(Beauty_MirrorMaskHorizontally(&gray), FaceStatus_Ok);
  const std::uint8_t mirrored[10] = {5, 4, 3, 2, 1, 10, 9, 8, 7, 6};
  EXPECT_EQ(std::memcmp(gray.planes[0].data, mirrored, 10), 0);
  gray.format = BeautyFormat_Planar420;
  EXPECT_EQ(Beauty_MirrorMaskHorizontally(&gray), FaceStatus_Unsupported);
  // Only the label was changed for the refusal, so it is set back before the image is freed.
  gray.format = BeautyFormat_Gray;
  Beauty_ImageFree(l.library.allocator, &gray);
}

} // namespace
