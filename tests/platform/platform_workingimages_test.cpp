/*
 * Checks the holder of a loaded photo: which correction results it accepts, where it writes them
 * and what it hands to the next correction. A correction starts from a working original of the
 * holder and passes that same pointer back when it publishes. The holder uses it to tell whether
 * the result still belongs to the current photo, and refuses it after a reload. Accepted results
 * go into the display block already handed out, so descriptors keep pointing at the current
 * picture, while copies own their pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/engine/analysisjob.h"
#include "platform/engine/correctionentrypoints.h"
#include "platform/engine/engineparamstack.h"
#include "platform/engine/enginesession.h"
#include "platform/pipeline/layercheckpoint.h"
#include "platform/workingimages.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

std::vector<std::uint8_t> bytesOf(const ImageBuffer &image) {
  return std::vector<std::uint8_t>(image.pixels, image.pixels + image.byteSize);
}

// A corrected display copy that cannot be mistaken for the original: every colour byte inverted.
ImageBuffer inverted(const ImageBuffer &display) {
  // Works on a clone, so the caller's picture stays as it is. The fourth byte of a pixel is
  // skipped: 10, 20, 30, 255 becomes 245, 235, 225, 255. As 255 - x never equals x for a whole
  // number (127 gives 128), each colour byte really changes.
  ImageBuffer out = display.clone();
  for (std::size_t i = 0; i < out.byteSize; ++i)
    if (i % 4 != 3)
      out.pixels[i] = static_cast<std::uint8_t>(255 - out.pixels[i]);
  return out;
}

// The loaded image as a correction sees it: the holder over a photo, with the working originals that a
// correction started from.
class WorkingImagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_photo = m_folder.file("photo.jpg");
    ASSERT_TRUE(writePhotoJpeg(m_photo, 320, 240));
    loadFresh();
  }

  // Replaces the holder and fetches the working originals of the new load. An ASSERT that fails in
  // here leaves only this function, so a caller with more to do has to check for it.
  void loadFresh() {
    m_holder = std::make_unique<WorkingImages>();
    ASSERT_TRUE(
        m_holder->load(m_photo.c_str(), std::make_unique<EngineParamStack>(4), 1200, nullptr, nullptr));
    m_holder->analysisSource(m_full, m_preview);
    ASSERT_NE(m_full, nullptr);
    ASSERT_NE(m_preview, nullptr);
  }

  ImageBuffer copyOf(bool original, bool fullRes) {
    ImageBuffer copy;
    EXPECT_EQ(m_holder->copy(original, fullRes, copy), 0);
    return copy;
  }

  TempDir m_folder;
  std::string m_photo;
  std::unique_ptr<WorkingImages> m_holder;
  // Shared ownership keeps these buffers alive after the holder has moved on to another load, so a
  // new buffer cannot turn up at the address of a stale one.
  std::shared_ptr<ImageBuffer> m_full;
  std::shared_ptr<ImageBuffer> m_preview;
};

TEST_F(WorkingImagesTest, PublishedResultIsWrittenIntoTheHandedOutBlockAndEarlierCopiesStayAsTheyWere) {
  for (bool fullRes : {false, true}) {
    const ImageBuffer before = copyOf(false, fullRes);
    const ImageDescriptor handedOut = m_holder->describe(false, fullRes);
    const ImageBuffer result = inverted(before);
    ASSERT_TRUE(m_holder->publishCorrection(fullRes, fullRes ? m_full : m_preview, result,
                                            EngineParamStack(4), VTLDetector{}));

    EXPECT_EQ(bytesOf(copyOf(false, fullRes)), bytesOf(result)) << "fullRes " << fullRes;
    // Would fail if publishing had changed either the earlier copy or the original.
    EXPECT_EQ(bytesOf(before), bytesOf(copyOf(true, fullRes))) << "fullRes " << fullRes;
    // A reader holding the descriptor sees the new picture in the same block.
    EXPECT_EQ(m_holder->describe(false, fullRes).channels[0], handedOut.channels[0]);
    EXPECT_EQ(std::memcmp(handedOut.channels[0], result.pixels, result.byteSize), 0) << "fullRes " << fullRes;
  }
}

TEST_F(WorkingImagesTest, APreviewWorkingCopyIsConvertedIntoTheHandedOutBlockUnlessItIsStale) {
  const ImageDescriptor handedOut = m_holder->describe(false, false);
  ImageBuffer working = m_preview->clone();
  // The working copy has three bytes per pixel and no alpha, so here every byte is inverted.
  for (std::size_t i = 0; i < working.byteSize; ++i)
    working.pixels[i] = static_cast<std::uint8_t>(255 - working.pixels[i]);
  // The display layout: blue, green, red and an opaque fourth byte.
  std::vector<std::uint8_t> expected;
  for (int y = 0; y < working.height; ++y)
    for (int x = 0; x < working.width; ++x) {
      // Going through row(y) keeps the expected bytes free of any padding at the end of a row. A
      // working pixel 1, 2, 3 is expected as 1, 2, 3, 255.
      const std::uint8_t *pixel = working.row(y) + 3 * x;
      expected.insert(expected.end(), {pixel[0], pixel[1], pixel[2], 255});
    }
  ASSERT_TRUE(
      m_holder->publishPreviewCorrection(m_preview, working, EngineParamStack(4), VTLDetector{}, nullptr));
  EXPECT_EQ(bytesOf(copyOf(false, false)), expected);
  EXPECT_EQ(m_holder->describe(false, false).channels[0], handedOut.channels[0]);

  // The same file is loaded again, so only the identity of the source can give the old result
  // away, not its size or content.
  ASSERT_TRUE(m_holder->load(m_photo.c_str(), std::make_unique<EngineParamStack>(4), 1200, nullptr, nullptr));
  EXPECT_FALSE(
      m_holder->publishPreviewCorrection(m_preview, working, EngineParamStack(4), VTLDetector{}, nullptr));
  EXPECT_EQ(bytesOf(copyOf(false, false)), bytesOf(copyOf(true, false)));
}

TEST_F(WorkingImagesTest, ResultOfAnImageReplacedWhileItWasCorrectedIsNotPublished) {
  struct Case {
    const char *name;
    bool fullRes;
    std::function<void(WorkingImages &, const std::string &)> meanwhile;
  };
  // A reload makes a preview result stale; switching to preview-only does so for a full-size one.
  const Case cases[] = {
      {"reloaded", false,
       [](WorkingImages &images, const std::string &path) {
         ASSERT_TRUE(
             images.load(path.c_str(), std::make_unique<EngineParamStack>(4), 1200, nullptr, nullptr));
       }},
      {"preview-only", true, [](WorkingImages &images, const std::string &) { images.enterPreviewOnly(); }},
  };
  for (const Case &test : cases) {
    // Each case alters the holder, so the next one needs a new one.
    loadFresh();
    ASSERT_FALSE(HasFatalFailure()) << test.name;
    const ImageBuffer result = inverted(copyOf(false, test.fullRes));
    test.meanwhile(*m_holder, m_photo);
    EXPECT_FALSE(m_holder->publishCorrection(test.fullRes, test.fullRes ? m_full : m_preview, result,
                                             EngineParamStack(4), VTLDetector{}))
        << test.name;
    // The refused result is inverted, so any part of it that got through would differ from the
    // original.
    EXPECT_EQ(bytesOf(copyOf(false, test.fullRes)), bytesOf(copyOf(true, test.fullRes))) << test.name;
  }
}

TEST_F(WorkingImagesTest, APreviewCheckpointIsHandedOnUntilTheFacesChangeOrThePhotoIsReloaded) {
  // Static, because the session made with it passes to the holder, a fixture member that outlives
  // the test body.
  static const CorrectionEntryPoints noLibraries;
  m_holder->finishAnalysis(std::make_unique<EngineSession>(noLibraries, nullptr));
  WorkingImages::CorrectionStart start;
  ASSERT_TRUE(m_holder->startCorrection(false, EngineParamStack(4), false, start));
  EXPECT_EQ(start.checkpoint, nullptr);
  auto kept = std::make_shared<LayerCheckpoint>();
  // Stamps the checkpoint with what this correction started from; madeFrom later compares these
  // values with those of a new start.
  kept->source = start.source;
  kept->session = start.session;
  kept->facesRevision = start.facesRevision;
  ASSERT_TRUE(m_holder->publishCorrection(false, m_preview, inverted(copyOf(false, false)),
                                          EngineParamStack(4), VTLDetector{}, kept));

  const auto next = [&](bool fullRes) {
    WorkingImages::CorrectionStart out;
    EXPECT_TRUE(m_holder->startCorrection(fullRes, EngineParamStack(4), false, out));
    return out;
  };
  WorkingImages::CorrectionStart preview = next(false);
  // Compares pointers: the next preview correction gets the very object that was published, not a
  // copy.
  EXPECT_EQ(preview.checkpoint, kept);
  EXPECT_TRUE(kept->madeFrom(preview.source, preview.session, preview.facesRevision, 0));
  // The fourth value was not set on the checkpoint, so it matches 0 and not 1.
  EXPECT_FALSE(kept->madeFrom(preview.source, preview.session, preview.facesRevision, 1))
      << "a new look scan";
  EXPECT_EQ(next(true).checkpoint, nullptr) << "the full-size image keeps none";

  m_holder->noteFacesChanged();
  preview = next(false);
  // The new start carries another faces revision, so the checkpoint no longer fits, whether or not
  // it is still handed on.
  EXPECT_FALSE(kept->madeFrom(preview.source, preview.session, preview.facesRevision, 0));

  ASSERT_TRUE(m_holder->load(m_photo.c_str(), std::make_unique<EngineParamStack>(4), 1200, nullptr, nullptr));
  // After a reload no checkpoint is offered at all.
  EXPECT_EQ(next(false).checkpoint, nullptr);
}

} // namespace
