#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "faceengine/eyecascade/eyecascade.h"
#include "faceengine/landmarks/landmarklocator.h"
#include "platform/base/imagebuffer.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/eyesearchmodule.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/engine/facepicture.h"
#include "platform/io/imagereader.h"
#include "platform/ivtlplatform.h"
#include "tests/platform/fixtures/platformlogcollector.h"

namespace {

std::string portraitPath() {
  return (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() /
          "engines/data/astronaut-384.jpg")
      .string();
}

// An 8-bit blue-green-red picture of one colour, rows padded to 4 bytes.
struct FlatPicture {
  FlatPicture(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    stride = (width * 3 + 3) / 4 * 4;
    bytes.assign(std::size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t *p = bytes.data() + std::size_t(y) * stride + 3 * x;
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    descriptor.width = width;
    descriptor.height = height;
    descriptor.stride = stride;
    descriptor.pixelStep = 3;
    descriptor.swapRB = true;
    descriptor.channels[0] = bytes.data();
    descriptor.channels[1] = bytes.data() + 1;
    descriptor.channels[2] = bytes.data() + 2;
  }
  int stride = 0;
  std::vector<std::uint8_t> bytes;
  ImageDescriptor descriptor;
};

class FaceAdapterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FaceEyeCascade_Install(); }

  // A session whose beautification switch is on, as the analysis makes it.
  EngineSession &session() {
    if (!m_session) {
      m_session = std::make_unique<EngineSession>(m_libraries);
      AnalysisRequest request;
      FlatPicture tiny(8, 8, 0, 0, 0);
      request.analysed = tiny.descriptor;
      request.beautifyOn = true;
      m_session->analyze(request);
    }
    return *m_session;
  }

  // The committed portrait's one face, found and analysed through the adapter as the programs do.
  const VTL_FACE *analysedPortraitFace() {
    ImageReadRequest read;
    ImageReadResult photo;
    if (!readImageFile(portraitPath(), read, photo)) {
      ADD_FAILURE() << photo.error;
      return nullptr;
    }
    if (!m_adapter.detectAndAnalyseFaces(describeImage(photo.full8), true, true, &session(), nullptr, 0)) {
      ADD_FAILURE() << "the portrait's faces are not analysed";
      return nullptr;
    }
    VTL_FACE *faces = nullptr;
    int count = 0;
    if (!m_adapter.getBeautifyFaces(&session(), &faces, &count) || count != 1) {
      ADD_FAILURE() << "the portrait has " << count << " faces";
      return nullptr;
    }
    return faces;
  }

  CorrectionLibraries m_libraries;
  FaceEngineAdapter m_adapter;
  std::unique_ptr<EngineSession> m_session;
};

TEST(FacePicture, ConvertsByTheVideoRangeRuleAndTakesHighBytes) {
  FlatPicture white(4, 2, 255, 255, 255);
  FacePictureBytes pixels;
  BeautyImage picture;
  ASSERT_TRUE(makeFacePicture(white.descriptor, true, pixels, picture));
  EXPECT_EQ(picture.format, BeautyFormat_Planar420);
  EXPECT_EQ(pixels.size(), 4u * 2 + 2 * 2 * 1);
  EXPECT_EQ(picture.planes[0].data[0], 235);
  EXPECT_EQ(picture.planes[1].data[0], 128);
  // Pure red read blue first and red first.
  FlatPicture red(2, 2, 0, 0, 255);
  ASSERT_TRUE(makeFacePicture(red.descriptor, true, pixels, picture));
  EXPECT_EQ(picture.planes[0].data[0], ((66 * 255 + 128) >> 8) + 16);
  EXPECT_EQ(picture.planes[2].data[0], ((112 * 255 + 128) >> 8) + 128);
  ASSERT_TRUE(makeFacePicture(red.descriptor, false, pixels, picture));
  EXPECT_EQ(picture.planes[0].data[0], ((25 * 255 + 128) >> 8) + 16) << "the first sample is red now";
}

TEST(FaceBoxFromEyes, ASquareOfTwoPointTwoEyeDistancesBelowTheEyes) {
  VTL_FACE face;
  face.eye1 = {400, 300};
  face.eye2 = {500, 300};
  faceBoxFromEyes(face);
  EXPECT_EQ(face.roll, 0);
  EXPECT_EQ(face.width, 220);
  EXPECT_EQ(face.height, 220);
  EXPECT_EQ(face.x + face.width / 2, 450);
  EXPECT_EQ(face.y + face.height / 2, 350);
  // The exported form does the same and ignores null.
  VTL_FACE other = face;
  other.x = 0;
  VTLPlatform_FaceBoxFromEyes(&other);
  EXPECT_EQ(other.x, face.x);
  VTLPlatform_FaceBoxFromEyes(nullptr);
}

TEST(FillMissingEyes, FromTheOtherEyeOrTheBox) {
  VTL_FACE face;
  face.x = 100;
  face.y = 200;
  face.width = face.height = 100;
  fillMissingEyes(face);
  EXPECT_EQ(face.eye1.x, 130);
  EXPECT_EQ(face.eye1.y, 230);
  EXPECT_EQ(face.eye2.x, 170);
  EXPECT_EQ(face.eye2.y, 230);
  VTL_FACE oneEye = face;
  oneEye.eye2 = {0, 0};
  oneEye.eye1 = {120, 240};
  fillMissingEyes(oneEye);
  EXPECT_EQ(oneEye.eye2.x, 165);
  // A candidate outside the box keeps the eye missing.
  VTL_FACE edge = face;
  edge.eye1 = {0, 0};
  edge.eye2 = {120, 240};
  fillMissingEyes(edge);
  EXPECT_EQ(edge.eye1.x, 0);
}

// The portrait under the eye search installed now: one face, both eyes inside its box.
void expectPortraitEyes() {
  ImageReadRequest read;
  ImageReadResult photo;
  ASSERT_TRUE(readImageFile(portraitPath(), read, photo)) << photo.error;
  ImageDescriptor picture = describeImage(photo.full8);
  FacePictureBytes pixels;
  BeautyImage yuv;
  ASSERT_TRUE(makeFacePicture(picture, true, pixels, yuv));
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok);
  VTL_FACE *faces = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(FaceEngine_DetectFaces(engine, &yuv, &faces, &count), FaceStatus_Ok);
  ASSERT_EQ(count, 1);
  const VTL_FACE &face = faces[0];
  EXPECT_GT(face.width, 50);
  for (const VTL_POINT &eye : {face.eye1, face.eye2}) {
    EXPECT_GT(eye.x, face.x);
    EXPECT_LT(eye.x, face.x + face.width);
    EXPECT_GT(eye.y, face.y);
    EXPECT_LT(eye.y, face.y + face.height / 2 + face.height / 8);
  }
  EXPECT_LT(face.eye1.x, face.eye2.x);
  EXPECT_EQ(face.id, 1);
  FaceEngine_ReleaseFaces(engine, faces, count);
  FaceEngine_Destroy(engine);
}

TEST(FaceDetection, ThePortraitHasOneFaceWithBothEyesInsideItsBox) {
  FaceEyeCascade_Install();
  expectPortraitEyes();
}

// The programs take the eye search from the plug-in folder's module, so that OpenCV is not linked in.
TEST(FaceDetection, TheEyeSearchOfThePluginFolderPlacesThePortraitsEyes) {
  const FaceDetectorEyeSearch search = loadEyeSearchModule(VTL_PLUGIN_DIR);
  ASSERT_NE(search, nullptr);
  FaceDetector_SetEyeSearch(search);
  expectPortraitEyes();
  FaceEyeCascade_Install();
  EXPECT_EQ(loadEyeSearchModule("/nonexistent"), nullptr);
}

TEST_F(FaceAdapterTest, AFaceFreePhotoIsAnEmptyListAndASuccessfulStep) {
  FlatPicture flat(300, 200, 90, 100, 110);
  ASSERT_TRUE(m_adapter.detectAndAnalyseFaces(flat.descriptor, true, true, &session(), nullptr, 0));
  VTL_FACE *faces = reinterpret_cast<VTL_FACE *>(1);
  int count = -1;
  EXPECT_TRUE(m_adapter.getBeautifyFaces(&session(), &faces, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(faces, nullptr);
  EXPECT_EQ(session().faceState().faceScaleSide, 300);
  // The photo-sized face picture is not held on through the correction when no face needs it, and a later
  // search makes it again.
  EXPECT_TRUE(session().faceState().pixels.empty());
  EXPECT_TRUE(m_adapter.redetectFaces(&session(), flat.descriptor, true));
  EXPECT_EQ(session().faceState().picture.width, 300u);
}

TEST_F(FaceAdapterTest, TheAspectGuardRefusesMoreThanTwentyToOne) {
  FlatPicture wide(2100, 100, 90, 100, 110);
  EXPECT_FALSE(m_adapter.detectAndAnalyseFaces(wide.descriptor, true, true, &session(), nullptr, 0));
  FlatPicture accepted(2000, 100, 90, 100, 110);
  EXPECT_TRUE(m_adapter.detectAndAnalyseFaces(accepted.descriptor, true, true, &session(), nullptr, 0));
}

TEST_F(FaceAdapterTest, DetectedFacesGetLandmarksAndRecommendations) {
  const VTL_FACE *found = analysedPortraitFace();
  ASSERT_NE(found, nullptr);
  const VTL_FACE &face = *found;
  ASSERT_NE(face.landmarks, nullptr);
  EXPECT_EQ(face.landmarkCount, 250);
  // The eye contours lie in the upper half of the box.
  for (int k = 12; k < 24; ++k) {
    EXPECT_GT(face.landmarks[k].x, face.x) << k;
    EXPECT_LT(face.landmarks[k].x, face.x + face.width) << k;
    EXPECT_GT(face.landmarks[k].y, face.y) << k;
    EXPECT_LT(face.landmarks[k].y, face.y + face.height / 2 + face.height / 8) << k;
  }
  ASSERT_EQ(session().faceState().configurations.size(), 1u);
  // The classifier takes the astronaut for a woman under 40 (category 1), whose recommendation tones the
  // skin and enhances the eyes; the eyes sit on the centres of the eye contours, far enough apart for
  // eye boxes that keep the eye features.
  EXPECT_EQ(face.landmarks[face.landmarkCount].y, 1);
  EXPECT_EQ(session().faceState().configurations[0].toningLevel, 36);
  EXPECT_EQ(session().faceState().configurations[0].eyeEnhanceLevel, 150);
}

// The analysis of the portrait succeeds through the adapter: the library keeps the face's analysis, and the
// face passes the landmark checks, so its inner lip points are placed and carried into its key points.
TEST_F(FaceAdapterTest, ThePortraitsFaceIsAnalysedAndItsInnerLipPlaced) {
  const VTL_FACE *found = analysedPortraitFace();
  ASSERT_NE(found, nullptr);
  const VTL_FACE &face = *found;
  BeautyFaceCacheRecord entry;
  ASSERT_EQ(FaceEngine_GetFaceAnalysis(session().faceState().engine, face.id, &entry), FaceStatus_Ok);
  EXPECT_EQ(entry.faceId, face.id);
  EXPECT_EQ(face.applicableFeatures & 0x10009u, 0x10009u);
  EXPECT_EQ(face.applicableFeatures, entry.applicableFeatures);
  ASSERT_NE(face.keyPoints, nullptr);
  for (int k = 62; k < 68; ++k) {
    EXPECT_EQ(face.keyPoints[k].x, face.landmarks[k].x) << k;
    EXPECT_GT(face.landmarks[k].x, face.x) << k;
    EXPECT_LT(face.landmarks[k].x, face.x + face.width) << k;
    EXPECT_GT(face.landmarks[k].y, face.y + face.height / 2) << k;
    EXPECT_LT(face.landmarks[k].y, face.y + face.height) << k;
  }
  EXPECT_EQ(FaceEngine_GetFaceAnalysis(session().faceState().engine, face.id + 100, &entry),
            FaceStatus_NothingFound);
}

FaceEngineStatus createNoLocator(FaceAllocator *, const LandmarkLocatorParams *, LandmarkLocator **) {
  return FaceStatus_Unsupported;
}
const LandmarkLocatorModule kNoLocatorModule = {nullptr, nullptr, &createNoLocator};

// A face left without landmarks stays in the list with its box and eyes, and the log says so.
TEST_F(FaceAdapterTest, AFaceWithoutLandmarksStaysAndIsReported) {
  ImageReadRequest read;
  ImageReadResult photo;
  ASSERT_TRUE(readImageFile(portraitPath(), read, photo)) << photo.error;
  PlatformLogCollector log;
  LandmarkLocator_InstallModule(&kNoLocatorModule);
  const bool done =
      m_adapter.detectAndAnalyseFaces(describeImage(photo.full8), true, true, &session(), nullptr, 0);
  LandmarkLocator_InstallModule(nullptr);
  ASSERT_TRUE(done);
  VTL_FACE *faces = nullptr;
  int count = 0;
  ASSERT_TRUE(m_adapter.getBeautifyFaces(&session(), &faces, &count));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(faces[0].landmarkCount, 0);
  EXPECT_GT(faces[0].width, 50);
  EXPECT_NE(faces[0].eye1.x, 0);
  EXPECT_TRUE(log.has({"1 of 1 faces have no landmarks", "face ids 1"}));
  EXPECT_EQ(session().faceState().configurations.size(), 1u);
}

TEST_F(FaceAdapterTest, UserFacesKeepTheirIdsAndMovingAnEyeMovesTheBox) {
  FlatPicture flat(600, 400, 90, 100, 110);
  VTL_FACE user[2];
  user[0].id = 2;
  user[0].eye1 = {100, 100};
  user[0].eye2 = {150, 100};
  user[1].id = 5;
  user[1].eye1 = {300, 100};
  user[1].eye2 = {360, 100};
  ASSERT_TRUE(m_adapter.detectAndAnalyseFaces(flat.descriptor, true, true, &session(), user, 2));
  VTL_FACE *faces = nullptr;
  int count = 0;
  ASSERT_TRUE(m_adapter.getBeautifyFaces(&session(), &faces, &count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[0].id, 2);
  EXPECT_EQ(faces[1].id, 5);
  EXPECT_EQ(faces[0].width, 110);

  VTL_FACE moved = faces[1];
  moved.eye2 = {400, 100};
  ASSERT_TRUE(m_adapter.setBeautifyFace(&session(), moved));
  ASSERT_TRUE(m_adapter.getBeautifyFaces(&session(), &faces, &count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[1].id, 5);
  EXPECT_EQ(faces[1].width, 220);
  EXPECT_EQ(faces[0].width, 110);
}

// A landmark locator that keeps the faces it is handed and places every face's eye contours at 45 % of
// its box from the top, at 30 % and 70 % of its width.
std::vector<LandmarkLocatorFace> g_handed;
std::int32_t g_points[2 * 62];

void keepNothing(LandmarkLocator *) {}
FaceEngineStatus takeFace(LandmarkLocator *, const LandmarkLocatorFace *face) {
  g_handed.push_back(*face);
  return FaceStatus_Ok;
}
std::int32_t handedCount(LandmarkLocator *) {
  return static_cast<std::int32_t>(g_handed.size());
}
FaceEngineStatus fitAll(LandmarkLocator *, const BeautyImage *) {
  return FaceStatus_Ok;
}
FaceEngineStatus eyeContours(LandmarkLocator *, std::int32_t index, const std::int32_t **points,
                             std::int32_t *count) {
  const LandmarkLocatorFace &f = g_handed.at(static_cast<std::size_t>(index));
  for (int k = 0; k < 62; ++k) {
    const bool second = k >= 18 && k < 24;
    g_points[2 * k] = f.x + f.width * (second ? 70 : 30) / 100;
    g_points[2 * k + 1] = f.y + f.height * 45 / 100;
  }
  *points = g_points;
  *count = 62;
  return FaceStatus_Ok;
}
LandmarkLocatorOperations recordingOperations() {
  LandmarkLocatorOperations operations{};
  operations.destroy = &keepNothing;
  operations.setFace = &takeFace;
  operations.getResultCount = &handedCount;
  operations.detect = &fitAll;
  operations.getLandmarks = &eyeContours;
  return operations;
}
const LandmarkLocatorOperations kRecordingOperations = recordingOperations();
LandmarkLocator g_recording{};
FaceEngineStatus createRecording(FaceAllocator *, const LandmarkLocatorParams *, LandmarkLocator **out) {
  g_recording.operations = &kRecordingOperations;
  *out = &g_recording;
  return FaceStatus_Ok;
}
LandmarkLocatorModule recordingModule() {
  LandmarkLocatorModule module{};
  module.create = &createRecording;
  return module;
}
const LandmarkLocatorModule kRecordingModule = recordingModule();

// Without an eye search the detector finds the portrait's face but no eyes: the face still reaches the
// locator, without made-up eyes, and its eyes then come from its landmarks instead of its box.
// An eye search that finds no eye window (without any, the detector's eye model searches).
std::int32_t findsNoEyes(const std::uint8_t *, std::int32_t, std::int32_t, std::int32_t *, std::int32_t) {
  return 0;
}

TEST_F(FaceAdapterTest, AFaceWhoseEyesWereNotFoundTakesThemFromItsLandmarks) {
  ImageReadRequest read;
  ImageReadResult photo;
  ASSERT_TRUE(readImageFile(portraitPath(), read, photo)) << photo.error;
  g_handed.clear();
  FaceDetector_SetEyeSearch(findsNoEyes);
  LandmarkLocator_InstallModule(&kRecordingModule);
  const bool done =
      m_adapter.detectAndAnalyseFaces(describeImage(photo.full8), true, true, &session(), nullptr, 0);
  LandmarkLocator_InstallModule(nullptr);
  FaceEyeCascade_Install();
  ASSERT_TRUE(done);
  VTL_FACE *faces = nullptr;
  int count = 0;
  ASSERT_TRUE(m_adapter.getBeautifyFaces(&session(), &faces, &count));
  ASSERT_EQ(count, 1);
  ASSERT_EQ(g_handed.size(), 1u) << "the detected face reaches the locator";
  EXPECT_EQ(g_handed[0].eye1X, 0);
  EXPECT_EQ(g_handed[0].eye2Y, 0);
  const VTL_FACE &face = faces[0];
  ASSERT_NE(face.landmarks, nullptr);
  EXPECT_EQ(face.landmarkCount, 250);
  // The photo is smaller than the locator's copy, so its points are in the photo's pixels already.
  EXPECT_NEAR(face.eye1.x, face.x + face.width * 30 / 100, 2);
  EXPECT_NEAR(face.eye2.x, face.x + face.width * 70 / 100, 2);
  EXPECT_NEAR(face.eye1.y, face.y + face.height * 45 / 100, 2);
  EXPECT_NEAR(face.eye2.y, face.y + face.height * 45 / 100, 2);
}

} // namespace
