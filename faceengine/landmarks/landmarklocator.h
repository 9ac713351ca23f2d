#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// The facial landmark locator: 62 feature points on each face a caller hands it. Reached through one
// module table; every object begins with its own operation table.

struct LandmarkLocator;
struct LandmarkTrackState;

// Extra codes of the locator.
// The face's fit left the image; its points are still handed out.
constexpr FaceEngineStatus LandmarkStatus_Lost = 102;
// The pose came from the face rectangle or the eyes are too close together.
constexpr FaceEngineStatus LandmarkStatus_RoughPose = 102;
constexpr FaceEngineStatus LandmarkStatus_ImplausibleFace = -103;
constexpr FaceEngineStatus LandmarkStatus_NoSuchResult = -102;

// Result status values.
enum : std::int32_t {
  LandmarkResult_NotFitted = 0,
  LandmarkResult_Fitted = 1,
  LandmarkResult_Lost = 3,
};

constexpr std::int32_t LandmarkPointCount = 62;
constexpr std::int32_t LandmarkTrackedPointCount = 47;
constexpr std::int32_t LandmarkReferenceFaceSize = 220;

struct LandmarkLocatorParams {
  std::int32_t size;
  // Bit 0 pins the eye contours to given eyes (and uses the wider scale constants on a face's first
  // placement), bit 1 switches tracking on.
  std::int32_t flags;
  // 0 selects the default of 4.
  std::int32_t modelLevels;
};

enum : std::int32_t {
  LandmarkLocatorFlag_PinEyes = 1,
  LandmarkLocatorFlag_Tracking = 2,
};

// The 60-byte face block, coordinates in the pixels of the image given to the detection. A 0 in any
// eye coordinate means the eyes are not given, a 0 mouth coordinate that the mouth is not given.
struct LandmarkLocatorFace {
  std::int32_t size;
  std::int32_t x, y, width, height;
  // Whole degrees.
  std::int32_t rollAngle;
  std::int32_t eye1X, eye1Y, eye2X, eye2Y;
  std::int32_t faceId;
  std::int32_t mouthX, mouthY;
  // Out-of-plane turn in whole degrees and a second pose value; read only when the eyes are given.
  std::int32_t poseHint1;
  std::int32_t poseHint2;
};

static_assert(sizeof(LandmarkLocatorFace) == 60, "the locator's face block keeps its size");

// One face of a locator.
struct LandmarkResult {
  std::uint32_t age;
  std::int32_t status;
  // The block as set (its two pose hints stay 0 here; the record keeps them below).
  LandmarkLocatorFace face;
  LandmarkTrackState *work;
  FaceAllocator *allocator;
  // {x, y} in whole pixels of the detection image.
  std::int32_t points[2 * LandmarkPointCount];
  // Roll of the eye line in degrees and two shape measures.
  std::int32_t attributes[3];
  std::int32_t poseHint1;
  std::int32_t poseHint2;
  std::int32_t reinitialisations;
  LandmarkResult *next;
};

struct LandmarkResultList {
  std::int32_t count;
  LandmarkResult *first;
  LandmarkResult *last;
};

struct LandmarkLocatorOperations {
  void (*destroy)(LandmarkLocator *locator);
  FaceEngineStatus (*setFace)(LandmarkLocator *locator, const LandmarkLocatorFace *face);
  std::int32_t (*getResultCount)(LandmarkLocator *locator);
  const LandmarkLocatorFace *(*getResult)(LandmarkLocator *locator, std::int32_t index);
  std::int32_t (*findResultById)(LandmarkLocator *locator, std::int32_t id);
  FaceEngineStatus (*detect)(LandmarkLocator *locator, const BeautyImage *image);
  // The face's points as {x, y} pairs owned by the locator: 0, 102 for a lost face, -102 when the face
  // has no result.
  FaceEngineStatus (*getLandmarks)(LandmarkLocator *locator, std::int32_t index, const std::int32_t **points,
                                   std::int32_t *count);
  FaceEngineStatus (*getResultAttributes)(LandmarkLocator *locator, std::int32_t index, std::int32_t *a1,
                                          std::int32_t *a2, std::int32_t *a3);
  void (*updateHistory)(LandmarkLocator *locator);
  void (*resetTracking)(LandmarkLocator *locator);
};

// The first model level: the mean shape that the pose places on a face. Distances in mean-shape units.
struct LandmarkModelLevel1 {
  std::int32_t meanEyeDistance;
  std::int32_t meanMouthDistance;
  // 62 interleaved {x, y}: the mean shape and its change for ten units of each pose hint.
  const std::int32_t *meanShape;
  const std::int32_t *poseDirection1;
  const std::int32_t *poseDirection2;
};

// A refinement level. Its fitting runs on the landmark network, so the record holds only its number.
struct LandmarkModelLevel {
  std::int32_t level;
};

struct LandmarkLocator {
  const LandmarkLocatorOperations *operations;
  FaceAllocator *allocator;
  std::int32_t ownsAllocator;
  std::int32_t referenceSize;
  LandmarkModelLevel1 *level1;
  LandmarkModelLevel *levels[3];
  LandmarkResultList *results;
  LandmarkResultList *history;
  std::int32_t pinEyes;
  std::int32_t tracking;
  std::int32_t modelLevels;
  std::int32_t resultsPending;
};

// The module's info record, 64 bytes.
struct LandmarkLocatorInfo {
  std::uint32_t size;
  std::uint32_t version[4];
  std::uint32_t reserved;
  std::uint32_t capabilities;
  std::uint8_t zero[4];
  const char *buildDate;
  const char *description;
  const void *reserved2;
  // Pixel-format codes the detection accepts, ended by 0.
  const std::uint32_t *formats;
};

static_assert(sizeof(LandmarkLocatorInfo) == 64, "the info record keeps its size");

struct LandmarkLocatorModule {
  const LandmarkLocatorInfo *(*getInfo)();
  FaceEngineStatus (*createArenaAllocator)(void *buffer, std::uint32_t length, FaceAllocator **out);
  FaceEngineStatus (*create)(FaceAllocator *allocator, const LandmarkLocatorParams *params,
                             LandmarkLocator **locator);
};

// The installed module: the built-in one unless another was installed.
const LandmarkLocatorModule *LandmarkLocator_GetModule();
// Makes another locator the process's one (null: the built-in one again), so the engine can be tested
// against scripted landmarks.
void LandmarkLocator_InstallModule(const LandmarkLocatorModule *module);
const LandmarkLocatorInfo *LandmarkLocator_GetInfo();

FaceEngineStatus LandmarkLocator_Create(FaceAllocator *allocator, const LandmarkLocatorParams *params,
                                        LandmarkLocator **locator);
void LandmarkLocator_Destroy(LandmarkLocator *locator);
FaceEngineStatus LandmarkLocator_SetFace(LandmarkLocator *locator, const LandmarkLocatorFace *face);
std::int32_t LandmarkLocator_GetResultCount(LandmarkLocator *locator);
const LandmarkLocatorFace *LandmarkLocator_GetResult(LandmarkLocator *locator, std::int32_t index);
std::int32_t LandmarkLocator_FindResultById(LandmarkLocator *locator, std::int32_t id);
FaceEngineStatus LandmarkLocator_GetLandmarks(LandmarkLocator *locator, std::int32_t index,
                                              const std::int32_t **points, std::int32_t *count);
FaceEngineStatus LandmarkLocator_GetResultAttributes(LandmarkLocator *locator, std::int32_t index,
                                                     std::int32_t *a1, std::int32_t *a2, std::int32_t *a3);
void LandmarkLocator_UpdateHistory(LandmarkLocator *locator);
void LandmarkLocator_ResetTracking(LandmarkLocator *locator);
// The i-th result record, or null.
LandmarkResult *LandmarkLocator_ResultAt(LandmarkLocator *locator, std::int32_t index);
