// A face search left running beside the correction: the analysis returns once the search has its own
// copy of the pixels, the correction may then change them, and awaitFaces() hands over the search's end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "faceengine/eyecascade/eyecascade.h"
#include "platform/base/imagebuffer.h"
#include "platform/engine/correctionentrypoints.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/io/imagereader.h"

namespace {

// A 64 x 48 grey picture, blue-green-red.
struct GreyPicture {
  explicit GreyPicture(std::uint8_t level) : bytes(64 * 48 * 3, level) {
    descriptor.width = 64;
    descriptor.height = 48;
    descriptor.stride = 64 * 3;
    descriptor.pixelStep = 3;
    descriptor.swapRB = true;
    for (int c = 0; c < 3; ++c)
      descriptor.channels[c] = bytes.data() + c;
  }
  std::vector<std::uint8_t> bytes;
  ImageDescriptor descriptor;
};

enum class SearchEnd { TakesCopyThenWaits, FailsBeforeCopy, ThrowsBeforeCopy };

// Reads the first sample as its copy, says so, and then waits for the test to let it finish.
class HeldSearch : public FaceEngineAdapter {
public:
  explicit HeldSearch(SearchEnd end) : m_end(end) {}

  bool detectAndAnalyseFaces(const ImageDescriptor &picture, bool, bool, EngineSession *session,
                             const VTL_FACE *, int) override {
    if (m_end == SearchEnd::FailsBeforeCopy)
      return false;
    if (m_end == SearchEnd::ThrowsBeforeCopy)
      throw std::runtime_error("no memory for the face picture");
    copied = *picture.channels[0];
    session->facePictureTaken();
    std::unique_lock<std::mutex> lock(m_lock);
    heldUntilReleased = m_released.wait_for(lock, std::chrono::seconds(30), [this] { return m_release; });
    finished = true;
    return true;
  }

  void release() {
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      m_release = true;
    }
    m_released.notify_all();
  }

  int copied = -1;
  bool heldUntilReleased = false;
  bool finished = false;

private:
  SearchEnd m_end;
  std::mutex m_lock;
  std::condition_variable m_released;
  bool m_release = false;
};

AnalysisRequest besideRequest(const ImageDescriptor &picture, FaceEngineAdapter *faces) {
  AnalysisRequest request;
  request.analysed = picture;
  request.beautifyOn = true;
  request.faces = faces;
  request.facesBesideCorrection = true;
  return request;
}

TEST(FacesBesideCorrection, TheAnalysisReturnsOnceTheSearchHasItsCopy) {
  const CorrectionEntryPoints noLibraries{};
  GreyPicture picture(120);
  HeldSearch search(SearchEnd::TakesCopyThenWaits);
  EngineSession session(noLibraries, nullptr);
  // The search is still held here: the analysis did not wait for its end.
  ASSERT_TRUE(session.analyze(besideRequest(picture.descriptor, &search)));
  // The correction writes the pixels the search has already copied.
  picture.bytes.assign(picture.bytes.size(), 7);
  search.release();
  session.awaitFaces();
  EXPECT_TRUE(search.heldUntilReleased);
  EXPECT_TRUE(search.finished);
  EXPECT_EQ(search.copied, 120);
}

TEST(FacesBesideCorrection, ASearchEndingBeforeItsCopyHoldsNothingUp) {
  const struct {
    const char *name;
    SearchEnd end;
    bool rethrown;
  } cases[] = {{"failed", SearchEnd::FailsBeforeCopy, false}, {"threw", SearchEnd::ThrowsBeforeCopy, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const CorrectionEntryPoints noLibraries{};
    GreyPicture picture(60);
    HeldSearch search(c.end);
    EngineSession session(noLibraries, nullptr);
    EXPECT_TRUE(session.analyze(besideRequest(picture.descriptor, &search)));
    if (c.rethrown)
      EXPECT_THROW(session.awaitFaces(), std::runtime_error);
    else
      EXPECT_NO_THROW(session.awaitFaces());
    // What was thrown is handed over once.
    EXPECT_NO_THROW(session.awaitFaces());
  }
}

// A search that takes its copy only once the analysis steps beside it have ended, noting whether they had.
class SearchAfterSteps : public FaceEngineAdapter {
public:
  explicit SearchAfterSteps(const std::atomic<bool> &stepEnded) : m_stepEnded(stepEnded) {}

  bool detectAndAnalyseFaces(const ImageDescriptor &, bool, bool, EngineSession *session, const VTL_FACE *,
                             int) override {
    session->awaitStepsBesideFaces();
    sawStepEnded = m_stepEnded.load();
    session->facePictureTaken();
    return true;
  }

  bool sawStepEnded = false;

private:
  const std::atomic<bool> &m_stepEnded;
};

// The search beside the correction takes its photo-sized copy after the other analysis steps, not beside
// their buffers; a step that throws lets it go on all the same, and the analysis hands the error on.
TEST(FacesBesideCorrection, TheSearchTakesItsCopyOnceTheStepsBesideItHaveEnded) {
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "a step throws" : "the steps end");
    const CorrectionEntryPoints noLibraries{};
    GreyPicture picture(90);
    std::atomic<bool> stepEnded{false};
    SearchAfterSteps search(stepEnded);
    AnalysisRequest request = besideRequest(picture.descriptor, &search);
    // The preview left to the analysis is a step beside the search; it takes a while.
    request.redEyeOn = true;
    request.previewMaker = [&stepEnded, throws, &picture] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      stepEnded = true;
      if (throws)
        throw std::runtime_error("no memory for the preview");
      return picture.descriptor;
    };
    EngineSession session(noLibraries, nullptr);
    if (throws)
      EXPECT_THROW(session.analyze(request), std::runtime_error);
    else
      EXPECT_TRUE(session.analyze(request));
    session.awaitFaces();
    EXPECT_TRUE(search.sawStepEnded);
  }
}

std::vector<int> faceBoxes(EngineSession &session) {
  std::vector<int> boxes;
  const SessionFaces &faces = session.faceState();
  for (int i = 0; i < faces.count; ++i)
    boxes.insert(boxes.end(), {faces.list[i].x, faces.list[i].y, faces.list[i].width, faces.list[i].height});
  return boxes;
}

// A small portrait of four faces, read as a photo is.
bool readPortrait(ImageReadResult &photo) {
  FaceEyeCascade_Install();
  const std::string portrait = (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() /
                                "engines/data/astronaut-384.jpg")
                                   .string();
  ImageReadRequest read;
  return readImageFile(portrait, read, photo);
}

// One photo analysed in turn, as a window does, and beside a correction, as a file's correction does.
struct TwoAnalyses {
  explicit TwoAnalyses(ImageBuffer &photo) : request(besideRequest(describeImage(photo), &adapter)) {}
  bool analyseInTurn() {
    request.facesBesideCorrection = false;
    return inTurn.analyze(request);
  }
  bool analyseBeside() {
    request.facesBesideCorrection = true;
    return beside.analyze(request);
  }
  CorrectionLibraries libraries;
  FaceEngineAdapter adapter;
  AnalysisRequest request;
  EngineSession inTurn{libraries};
  EngineSession beside{libraries};
};

// The real face search copies the photo before it says so: blackening the photo as soon as the analysis
// returns leaves the faces it finds as they are without the overlap.
TEST(FacesBesideCorrection, ThePortraitsFacesAreFoundFromThePixelsAsAnalysed) {
  ImageReadResult photo;
  ASSERT_TRUE(readPortrait(photo)) << photo.error;
  TwoAnalyses two(photo.full8);
  ASSERT_TRUE(two.analyseInTurn());
  const std::vector<int> expected = faceBoxes(two.inTurn);
  ASSERT_EQ(expected.size(), 4u);

  ASSERT_TRUE(two.analyseBeside());
  std::fill_n(photo.full8.pixels, static_cast<std::size_t>(photo.full8.stride) * photo.full8.height, 0);
  two.beside.awaitFaces();
  EXPECT_EQ(faceBoxes(two.beside), expected);
  // The photo-sized copy the faces were found on goes with the search beside a correction; an analysis
  // in turn (a window's, whose faces are analysed again) keeps it.
  EXPECT_TRUE(two.beside.faceState().pixels.empty());
  EXPECT_FALSE(two.inTurn.faceState().pixels.empty());
}

TEST(FacesBesideCorrection, TheBeautifyRetouchesTheCorrectedPixelsInTheSearchsBytes) {
  ImageReadResult photo, corrected;
  ASSERT_TRUE(readPortrait(photo)) << photo.error;
  ASSERT_TRUE(readPortrait(corrected)) << corrected.error;
  // What a correction may leave: every pixel changed, the faces where they were.
  const std::size_t bytes = static_cast<std::size_t>(corrected.full8.stride) * corrected.full8.height;
  for (std::size_t i = 0; i < bytes; ++i)
    corrected.full8.pixels[i] = static_cast<std::uint8_t>(corrected.full8.pixels[i] / 2 + 40);
  std::vector<std::uint8_t> inTurnResult(corrected.full8.pixels, corrected.full8.pixels + bytes);
  std::vector<std::uint8_t> besideResult = inTurnResult;
  auto describe = [&](std::vector<std::uint8_t> &pixels) {
    ImageDescriptor d = describeImage(corrected.full8);
    for (int c = 0; c < 3; ++c)
      d.channels[c] = pixels.data() + (d.channels[c] - corrected.full8.pixels);
    return d;
  };
  EngineParamRecord record;
  record.fbSmoothOn = true;
  record.fbSmooth = 60;
  TwoAnalyses two(photo.full8);
  ASSERT_TRUE(two.analyseInTurn());
  ASSERT_TRUE(two.adapter.beautify(record, describe(inTurnResult), true, true, true, &two.inTurn));

  ASSERT_TRUE(two.analyseBeside());
  two.beside.awaitFaces();
  ASSERT_TRUE(two.adapter.beautify(record, describe(besideResult), true, true, true, &two.beside));

  EXPECT_NE(inTurnResult, std::vector<std::uint8_t>(corrected.full8.pixels, corrected.full8.pixels + bytes));
  EXPECT_EQ(besideResult, inTurnResult);
  // The search's bytes served the beautify and went with it.
  EXPECT_EQ(two.beside.faceState().spareBytes.capacity(), 0u);
}

} // namespace
