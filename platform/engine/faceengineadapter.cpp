#include "platform/engine/faceengineadapter.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/base/platformlog.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/facebeautyconfig.h"
#include "platform/engine/facepicture.h"
#include "platform/engine/sessionfaces.h"

namespace {

bool missing(const VTL_POINT &p) {
  return p.x == 0 && p.y == 0;
}

// A candidate eye is kept only strictly inside the box; coordinates floored at 0 and truncated.
void placeEye(VTL_POINT &eye, double x, double y, const VTL_FACE &face) {
  x = std::max(0.0, x);
  y = std::max(0.0, y);
  if (x > face.x && x < static_cast<double>(face.x) + face.width && y > face.y &&
      y < static_cast<double>(face.y) + face.height)
    eye = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

bool meanOf(const VTL_FACE &face, int first, int last, double &x, double &y) {
  if (face.landmarks == nullptr || face.landmarkCount <= last)
    return false;
  double sx = 0, sy = 0;
  for (int i = first; i <= last; ++i) {
    sx += face.landmarks[i].x;
    sy += face.landmarks[i].y;
  }
  x = sx / (last - first + 1);
  y = sy / (last - first + 1);
  return true;
}

// The recommended configurations of the list; none when the engine gives none.
void recommend(SessionFaces &faces) {
  faces.configurations.assign(static_cast<std::size_t>(faces.count), FaceBeautyConfig{});
  if (GetRecommendedConfigurations(faces.engine, &faces.picture, faces.list, faces.count,
                                   faces.configurations.data()) != FaceStatus_Ok)
    faces.configurations.clear();
}

// Says on the log which faces have no landmarks, so that a face the locator could not fit is known to
// have kept only its box and eyes.
void reportFacesWithoutLandmarks(const SessionFaces &faces) {
  std::string ids;
  int without = 0;
  for (int i = 0; i < faces.count; ++i) {
    if (faces.list[i].landmarks != nullptr && faces.list[i].landmarkCount > 0)
      continue;
    ids += (without++ == 0 ? "" : ", ") + std::to_string(faces.list[i].id);
  }
  if (without > 0)
    platformWarning(std::to_string(without) + " of " + std::to_string(faces.count) +
                    " faces have no landmarks and keep their box and eyes (face ids " + ids + ")");
}

// The engine's analysis of the list. Without the landmark locator the engine answers "unsupported":
// the faces stay, without landmarks. Any other failure empties the list. Missing eyes are filled in
// after the analysis, so that the landmarks place them where the detector found none.
bool analyseList(SessionFaces &faces, bool wantConfigs) {
  const FaceEngineStatus status =
      FaceEngine_AnalyseFaces(faces.engine, &faces.picture, faces.list, faces.count);
  if (status != FaceStatus_Ok && status != FaceStatus_Unsupported)
    return false;
  for (int i = 0; i < faces.count; ++i)
    fillMissingEyes(faces.list[i]);
  reportFacesWithoutLandmarks(faces);
  if (wantConfigs)
    recommend(faces);
  return true;
}

// value x longer side / face scale side, in 64 bits so large photos do not wrap.
std::int32_t scaled(std::int32_t value, int side, int scaleSide) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * side / scaleSide);
}

// A copy of the session's faces in the coordinates of a picture whose longer side is side; the landmark
// blocks are copies too, so the session's list stays as it is. False when memory runs out.
struct ScaledFaces {
  ScaledFaces() = default;
  ScaledFaces(const ScaledFaces &) = delete;
  ScaledFaces &operator=(const ScaledFaces &) = delete;

  bool build(const VTL_FACE *list, int count, int side, int scaleSide) {
    try {
      faces.assign(list, list + count);
      blocks.resize(static_cast<std::size_t>(count) * 2);
      for (int i = 0; i < count; ++i) {
        VTL_FACE &f = faces[static_cast<std::size_t>(i)];
        for (std::int32_t *v : {&f.x, &f.y, &f.width, &f.height, &f.eye1.x, &f.eye1.y, &f.eye2.x, &f.eye2.y,
                                &f.mouth.x, &f.mouth.y})
          *v = scaled(*v, side, scaleSide);
        copyBlock(f.landmarks, f.landmarkCount, 251, blocks[static_cast<std::size_t>(2 * i)], side,
                  scaleSide);
        copyBlock(f.keyPoints, FaceLandmarkPoints, FaceLandmarkPoints,
                  blocks[static_cast<std::size_t>(2 * i + 1)], side, scaleSide);
      }
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }

  // Points before the count are scaled; the class entry after them is copied as it is.
  static void copyBlock(VTL_POINT *&block, int count, int size, std::vector<VTL_POINT> &copy, int side,
                        int scaleSide) {
    if (block == nullptr)
      return;
    copy.assign(block, block + size);
    for (int k = 0; k < std::min(count, size); ++k) {
      copy[static_cast<std::size_t>(k)].x = scaled(copy[static_cast<std::size_t>(k)].x, side, scaleSide);
      copy[static_cast<std::size_t>(k)].y = scaled(copy[static_cast<std::size_t>(k)].y, side, scaleSide);
    }
    block = copy.data();
  }

  std::vector<VTL_FACE> faces;
  std::vector<std::vector<VTL_POINT>> blocks;
};

// A copy of a face picture made over pixels, in bytes of its own; false when memory runs out.
bool copyFacePicture(const FacePictureBytes &pixels, const BeautyImage &picture, FacePictureBytes &bytes,
                     BeautyImage &copy) {
  try {
    bytes = pixels;
  } catch (const std::bad_alloc &) {
    return false;
  }
  copy = picture;
  for (BeautyPlane &plane : copy.planes)
    if (plane.data != nullptr)
      plane.data = bytes.data() + (plane.data - pixels.data());
  return true;
}

// Where the face search reads a photo's parts from, and the session whose face picture it makes when
// the working copy shows faces.
struct PartsSource {
  const ImageDescriptor *picture;
  bool blueFirst;
  EngineSession *session;
  FaceEngineAdapter *adapter;
};

// The whole face picture, made once the analysis steps beside the search have ended (so that it is not
// held beside their buffers); from then on the search reads the photo no more.
const BeautyImage *makeWholePicture(void *context) {
  auto *source = static_cast<PartsSource *>(context);
  SessionFaces &faces = source->session->faceState();
  source->session->awaitStepsBesideFaces();
  if (!source->adapter->prepareFacePicture(source->session, *source->picture, source->blueFirst))
    return nullptr;
  source->session->facePictureTaken();
  return &faces.picture;
}

void readSourceChroma(void *context, std::int32_t y, std::uint8_t *cb, std::uint8_t *cr) {
  const auto *source = static_cast<const PartsSource *>(context);
  readFaceChromaRow(*source->picture, source->blueFirst, y, cb, cr);
}

void readSourceLuma(void *context, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::uint8_t *out) {
  const auto *source = static_cast<const PartsSource *>(context);
  readFaceLuma(*source->picture, source->blueFirst, x, y, width, height, out);
}

// The engine's face search on the photo's small working copy, its chroma row by row and the luma around
// the places the small-face pass confirms: what the whole face picture would give, without a copy of it. A
// photo without faces is an empty list, not a failed search.
bool detectFacesInParts(FaceEngineAdapter *adapter, EngineSession *session, const ImageDescriptor &picture,
                        bool blueFirst) {
  SessionFaces &faces = session->faceState();
  FacePictureBytes workingBytes;
  BeautyImage working{};
  try {
    if (!makeScaledFacePicture(picture, blueFirst, 320, workingBytes, working))
      return false;
  } catch (const std::bad_alloc &) {
    return false;
  }
  // The faces' coordinates are the photo's.
  faces.faceScaleSide = std::max(picture.width, picture.height);
  PartsSource source{&picture, blueFirst, session, adapter};
  const FaceSearchParts parts = {static_cast<std::uint32_t>(picture.width),
                                 static_cast<std::uint32_t>(picture.height),
                                 &working,
                                 &readSourceChroma,
                                 &readSourceLuma,
                                 &makeWholePicture,
                                 &source};
  const FaceEngineStatus status =
      FaceEngine_DetectFacesInParts(faces.engine, &parts, &faces.list, &faces.count);
  return status == FaceStatus_Ok || status == FaceStatus_NothingFound || status == FaceStatus_NoFace;
}

} // namespace

std::mutex &faceBlemishLock() {
  static std::mutex lock;
  return lock;
}

FaceEngineAdapter::~FaceEngineAdapter() = default;

bool FaceEngineAdapter::faceEnginePresent() const {
  return true;
}

bool FaceEngineAdapter::beautify(const EngineParamRecord &record, const ImageDescriptor &picture,
                                 bool blueFirst, bool useRecommendations, bool relative,
                                 EngineSession *session) {
  if (session == nullptr)
    return false;
  SessionFaces &faces = session->faceState();
  std::lock_guard<std::mutex> lock(faces.lock);
  // Taken whether used or not: no later step needs them.
  FacePictureBytes pixels;
  pixels.swap(faces.spareBytes);
  if (!faces.beautifyOn || faces.engine == nullptr || !needsBeautify(record))
    return true;
  // The face tools retouch faces: a photo without one keeps its pixels, so that skin-coloured surfaces
  // (wood, sand, a wall) are never smoothed or toned as if they were skin.
  if (faces.list == nullptr || faces.count == 0)
    return true;
  if (picture.depth != 0 && picture.depth != 1)
    return false;
  BeautyImage yuv{};
  if (!makeFacePicture(picture, blueFirst, pixels, yuv))
    return false;
  // Faces that cannot be carried to the picture's size leave it as it was.
  ScaledFaces scaledFaces;
  if (faces.faceScaleSide <= 0 ||
      !scaledFaces.build(faces.list, faces.count, std::max(picture.width, picture.height),
                         faces.faceScaleSide))
    return false;
  // A feature's code can say done where nothing was changed, so the pixels to write back are found by
  // comparing with the picture as made; that is made again from the platform picture, which stays as it
  // is until the write, rather than kept as a copy as large as the photo.
  FacePictureBytes regionalBytes;
  BeautyImage regionalPicture{};
  const FaceBeautyConfig defaults = defaultFaceBeautyConfig(record);
  const bool recommended =
      useRecommendations && faces.configurations.size() == static_cast<std::size_t>(faces.count);
  std::vector<FaceFeatureParts> parts;
  try {
    for (int i = 0; i < faces.count; ++i) {
      FaceBeautyConfig config = recommended ? faces.configurations[static_cast<std::size_t>(i)] : defaults;
      fillFaceBeautyConfig(record, relative, config);
      parts.push_back(splitFaceFeatures(config));
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  auto any = [&](FaceBeautyConfig FaceFeatureParts::*part) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const FaceFeatureParts &p) { return hasFeatureLevel(p.*part); });
  };
  // The skin features measure the skin of the whole photo (its colours, its regions) and the regional
  // features find their regions in the photo; each works on the photo as it came, so that neither sees
  // what the other changed: whitened teeth must not move the smoothing of an arm. The regional changes
  // are then added to the retouched skin, and the warps move the result.
  const bool apart = any(&FaceFeatureParts::skin) && any(&FaceFeatureParts::regional);
  if (apart && !copyFacePicture(pixels, yuv, regionalBytes, regionalPicture))
    return false;
  bool changed = false;
  auto runEach = [&](BeautyImage *target, const auto &configOf) {
    for (int i = 0; i < faces.count; ++i) {
      const FaceBeautyConfig &config = configOf(static_cast<std::size_t>(i));
      if (!hasFeatureLevel(config))
        continue;
      VTL_FACE *face = &scaledFaces.faces[static_cast<std::size_t>(i)];
      if (config.blemishLevel != 0) {
        // The engine's blemish removal must never run twice at once in the process.
        std::lock_guard<std::mutex> blemish(faceBlemishLock());
        FaceEngine_Beautify(faces.engine, target, face, 1, &config);
      } else {
        FaceEngine_Beautify(faces.engine, target, face, 1, &config);
      }
      changed = changed || FaceEngine_LastChangedFeatures(faces.engine) != 0;
    }
  };
  auto run = [&](BeautyImage *target, FaceBeautyConfig FaceFeatureParts::*part) {
    runEach(target, [&](std::size_t i) -> const FaceBeautyConfig & { return parts[i].*part; });
  };
  // Full-body smoothing smooths every skin region of the photo, but a call knows only the face it is
  // given: face by face, each face's skin would be smoothed again in every other face's call, without its
  // eyes and mouth held back. With several faces it runs once, given all of them, at the strongest of
  // their body levels, in its place between shine and blemish removal and toning and blush.
  int body = -1;
  for (int i = 0; faces.count > 1 && i < faces.count; ++i) {
    const FaceBeautyConfig &c = parts[static_cast<std::size_t>(i)].skin;
    if (c.smoothLevel != 0 && c.smoothMode == 2 &&
        (body < 0 || c.smoothLevel > parts[static_cast<std::size_t>(body)].skin.smoothLevel))
      body = i;
  }
  if (body < 0) {
    run(&yuv, &FaceFeatureParts::skin);
  } else {
    FaceBeautyConfig together = parts[static_cast<std::size_t>(body)].skin;
    together.toningLevel = together.deflashLevel = together.blemishLevel = together.blushLevel = 0;
    runEach(&yuv, [&](std::size_t i) {
      FaceBeautyConfig before = parts[i].skin;
      before.toningLevel = before.blushLevel = 0;
      if (before.smoothMode == 2)
        before.smoothLevel = 0;
      return before;
    });
    FaceEngine_Beautify(faces.engine, &yuv, scaledFaces.faces.data(), faces.count, &together);
    changed = changed || FaceEngine_LastChangedFeatures(faces.engine) != 0;
    runEach(&yuv, [&](std::size_t i) {
      FaceBeautyConfig after = parts[i].skin;
      after.smoothLevel = after.deflashLevel = after.blemishLevel = 0;
      return after;
    });
  }
  run(apart ? &regionalPicture : &yuv, &FaceFeatureParts::regional);
  if (apart && !addFacePictureChanges(yuv, picture, blueFirst, regionalPicture))
    return false;
  run(&yuv, &FaceFeatureParts::shape);
  // The round trip through 4:2:0 costs chroma detail, so only the pixels a feature changed take it.
  if (changed)
    writeChangedFacePixelsBack(yuv, picture, blueFirst, 6);
  return true;
}

bool FaceEngineAdapter::prepareFacePicture(EngineSession *session, const ImageDescriptor &picture,
                                           bool blueFirst) {
  if (session == nullptr)
    return false;
  SessionFaces &faces = session->faceState();
  faces.releasePicture();
  if (!makeFacePicture(picture, blueFirst, faces.pixels, faces.picture))
    return false;
  // The faces' coordinates belong to the picture just prepared, so the scale side follows it at once.
  faces.faceScaleSide = static_cast<int>(std::max(faces.picture.width, faces.picture.height));
  return true;
}

bool FaceEngineAdapter::detectAndAnalyseFaces(const ImageDescriptor &picture, bool wantConfigs,
                                              bool blueFirst, EngineSession *session,
                                              const VTL_FACE *userFaces, int userFaceCount) {
  if (session == nullptr || !session->beautifyOn())
    return false;
  releaseFaceState(session);
  SessionFaces &faces = session->faceState();
  faces.beautifyOn = true;
  const bool given = userFaces != nullptr && userFaceCount > 0;
  if (given) {
    if (!prepareFacePicture(session, picture, blueFirst))
      return false;
    // The rest works on the face picture alone.
    session->facePictureTaken();
  }
  if (faces.engine == nullptr && FaceEngine_Create(&faces.engine) != FaceStatus_Ok)
    return false;
  const int width = picture.width, height = picture.height;
  if (width <= 0 || height <= 0 || width / height > 20 || height / width > 20)
    return false;
  if (given) {
    addBeautifyFaces(session, userFaces, userFaceCount);
  } else if (!detectFacesInParts(this, session, picture, blueFirst)) {
    return false;
  }
  if (faces.list == nullptr || faces.count == 0)
    return true;
  // The analysis reads the faces at full size: only a photo with faces takes the whole face picture, and
  // only once the search has let go of its parts.
  if (faces.pixels.empty()) {
    session->awaitStepsBesideFaces();
    if (!prepareFacePicture(session, picture, blueFirst))
      return false;
    session->facePictureTaken();
  }
  if (!analyseList(faces, wantConfigs))
    faces.releaseList();
  return true;
}

bool FaceEngineAdapter::getBeautifyFaces(EngineSession *session, VTL_FACE **list, int *count) {
  if (list != nullptr)
    *list = nullptr;
  if (count != nullptr)
    *count = 0;
  if (session == nullptr || session->faceState().engine == nullptr)
    return false;
  SessionFaces &faces = session->faceState();
  std::lock_guard<std::mutex> lock(faces.lock);
  for (int i = 0; i < faces.count; ++i)
    fillMissingEyes(faces.list[i]);
  if (list != nullptr)
    *list = faces.list;
  if (count != nullptr)
    *count = faces.count;
  return true;
}

bool FaceEngineAdapter::analyseFaces(EngineSession *session, bool wantConfigs, const ImageDescriptor &picture,
                                     bool blueFirst) {
  if (session == nullptr)
    return false;
  SessionFaces &faces = session->faceState();
  std::lock_guard<std::mutex> lock(faces.lock);
  if (faces.pixels.empty() && !prepareFacePicture(session, picture, blueFirst))
    return false;
  if (faces.engine == nullptr || faces.list == nullptr || faces.count == 0)
    return false;
  return analyseList(faces, wantConfigs);
}

bool FaceEngineAdapter::redetectFaces(EngineSession *session, const ImageDescriptor &picture,
                                      bool blueFirst) {
  if (session == nullptr)
    return false;
  SessionFaces &faces = session->faceState();
  std::lock_guard<std::mutex> lock(faces.lock);
  if (faces.pixels.empty() && !prepareFacePicture(session, picture, blueFirst))
    return false;
  if (faces.engine == nullptr)
    return false;
  const FaceEngineStatus status =
      FaceEngine_DetectFaces(faces.engine, &faces.picture, &faces.list, &faces.count);
  return status == FaceStatus_Ok || status == FaceStatus_NothingFound || status == FaceStatus_NoFace;
}

bool FaceEngineAdapter::releaseFaces(EngineSession *session) {
  if (session == nullptr)
    return false;
  session->faceState().releaseList();
  return true;
}

bool FaceEngineAdapter::addBeautifyFaces(EngineSession *session, const VTL_FACE *given, int count) {
  if (session == nullptr || session->faceState().engine == nullptr || given == nullptr || count <= 0)
    return false;
  SessionFaces &faces = session->faceState();
  std::vector<VTL_FACE> records(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records[static_cast<std::size_t>(i)].id = given[i].id;
    records[static_cast<std::size_t>(i)].eye1 = given[i].eye1;
    records[static_cast<std::size_t>(i)].eye2 = given[i].eye2;
    faceBoxFromEyes(records[static_cast<std::size_t>(i)]);
  }
  const int before = faces.list != nullptr ? faces.count : 0;
  if (FaceEngine_ImportFaces(faces.engine, records.data(), count, &faces.list, &faces.count) != FaceStatus_Ok)
    return false;
  // The caller's ids stay when they are free, so the window keeps knowing its faces by them; the others
  // follow the highest id of the list.
  std::set<std::int32_t> used;
  for (int j = 0; j < before; ++j)
    used.insert(faces.list[j].id);
  std::vector<std::int32_t> ids(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    if (given[i].id > 0 && used.insert(given[i].id).second)
      ids[static_cast<std::size_t>(i)] = given[i].id;
  }
  std::int32_t next = used.empty() ? 1 : std::max(1, *used.rbegin() + 1);
  for (int i = 0; i < count; ++i) {
    std::int32_t &id = ids[static_cast<std::size_t>(i)];
    if (id == 0)
      id = next++;
    faces.list[before + i].id = id;
  }
  return true;
}

bool FaceEngineAdapter::setBeautifyFace(EngineSession *session, const VTL_FACE &face) {
  if (session == nullptr)
    return false;
  SessionFaces &faces = session->faceState();
  if (faces.engine == nullptr || faces.list == nullptr || faces.count == 0)
    return false;
  std::vector<VTL_FACE> records(static_cast<std::size_t>(faces.count));
  for (int i = 0; i < faces.count; ++i) {
    fillMissingEyes(faces.list[i]);
    const VTL_FACE &source = faces.list[i].id == face.id ? face : faces.list[i];
    VTL_FACE &record = records[static_cast<std::size_t>(i)];
    record.id = source.id;
    record.eye1 = source.eye1;
    record.eye2 = source.eye2;
    faceBoxFromEyes(record);
  }
  faces.releaseList();
  faces.configurations.clear();
  FaceEngine_Destroy(faces.engine);
  faces.engine = nullptr;
  if (FaceEngine_Create(&faces.engine) != FaceStatus_Ok)
    return false;
  return addBeautifyFaces(session, records.data(), static_cast<int>(records.size()));
}

bool FaceEngineAdapter::releaseFaceState(EngineSession *session) {
  if (session == nullptr)
    return false;
  session->faceState().release();
  return true;
}

void faceBoxFromEyes(VTL_FACE &face) {
  const float x1 = static_cast<float>(face.eye1.x);
  const float y1 = static_cast<float>(face.eye1.y);
  const float dx = static_cast<float>(face.eye2.x) - x1;
  const float dy = y1 - static_cast<float>(face.eye2.y);
  double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 360.0 / 6.2831853;
  if (angle < 0.0)
    angle += 360.0;
  face.roll = angle <= 180.0 ? static_cast<int>(-angle) : static_cast<int>(360.0 - angle);
  const float side =
      static_cast<float>(2.2 * std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  const float cx = static_cast<float>(x1 + (dx + dy) * 0.5);
  const float cy = static_cast<float>(y1 - (dy - dx) * 0.5);
  face.x = static_cast<int>(cx - side * 0.5f);
  face.y = static_cast<int>(cy - side * 0.5f);
  face.width = static_cast<int>(side);
  face.height = static_cast<int>(side);
}

void fillMissingEyes(VTL_FACE &face) {
  const bool firstMissing = missing(face.eye1), secondMissing = missing(face.eye2);
  const VTL_FACE before = face;
  double x = 0, y = 0;
  if (firstMissing) {
    if (meanOf(before, 12, 17, x, y) && before.landmarkCount > 16)
      placeEye(face.eye1, x, y, before);
    else if (!secondMissing)
      placeEye(face.eye1, before.eye2.x - 0.455 * before.width, before.eye2.y, before);
    else
      placeEye(face.eye1, before.x + 0.3 * before.width, before.y + 0.3 * before.height, before);
  }
  if (secondMissing) {
    if (meanOf(before, 18, 23, x, y) && before.landmarkCount > 22)
      placeEye(face.eye2, x, y, before);
    else if (!firstMissing)
      placeEye(face.eye2, before.eye1.x + 0.455 * before.width, before.eye1.y, before);
    else
      placeEye(face.eye2, before.x + before.width - 0.3 * before.width, before.y + 0.3 * before.height,
               before);
  }
}
