/*
 * Runs the per-face measurements and keeps their results in a cache with one entry per face id.
 * Beauty_AnalyseFaces checks the faces, binds the image, drops faces that do not fit and grows the
 * cache before it starts the driver, because the driver skips a face for which it can claim no
 * entry. For each face the driver claims an entry and passes it through the stages, which reuse
 * what is marked as done and rebuild the ready bits. One status is carried through all stages and
 * faces, and the face shape step follows once for all of them.
 */
#include "faceengine/analysis/faceanalysis.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/catchlightprep.h"
#include "faceengine/analysis/mouthanalysis.h"
#include "faceengine/analysis/stageresult.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/kit/beautyworker.h"

namespace {

// The library's usage bit of the analysis entry.
constexpr std::uint32_t kUsedFaceAnalysis = 0x8;

// The feature levels by feature bit, 0 = off.
std::uint32_t enabledFeatures(const BeautyConfigState &c) {
  // The position in this list is the feature's bit number, so the order must match the
  // BeautyFeature flags the result is tested against.
  const std::uint8_t levels[17] = {c.smoothLevel,     c.eyeEnhanceLevel, c.teethLevel,     c.toningLevel,
                                   c.eyeEnlargeLevel, c.deflashLevel,    c.slimLevel,      c.catchlightLevel,
                                   c.blushLevel,      c.mascaraLevel,    c.eyeshadowLevel, c.lipstickLevel,
                                   c.eyelinerLevel,   c.liplinerLevel,   c.lipSharpenLevel, c.eyeCirclesLevel,
                                   c.blemishLevel};
  std::uint32_t bits = 0;
  for (int i = 0; i < 17; ++i)
    if (levels[i] != 0)
      bits |= 1u << i;
  return bits;
}

bool hasBoth(const BeautyFace &face) {
  return face.eyeBox1.width != 0 && face.eyeBox1.height != 0 && face.eyeBox2.width != 0 &&
         face.eyeBox2.height != 0;
}

// One nonzero byte, padding included, makes an entry count as taken, so new entries have to be
// zeroed as whole blocks, as growCache does.
bool isFree(const BeautyFaceAnalysis &entry) {
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(&entry);
  return std::all_of(bytes, bytes + sizeof(entry), [](std::uint8_t b) { return b == 0; });
}

bool fits(const BeautyFace &face, const BeautyImage &image) {
  return Beauty_IntersectRects(&face.rect, &face.eyeBox1, &face.eyeBox2, static_cast<std::int32_t>(image.width),
                               static_cast<std::int32_t>(image.height)) != 0;
}

// The face box an entry was analysed for: x in the word after the id, y in the word after the mouth
// record, width in the word before the eye records (restored whenever the iris stage clears them).
struct RecordedBox {
  std::int32_t x, y, width;
};

RecordedBox recordedBox(const BeautyFaceAnalysis &entry) {
  return {entry.reserved0, entry.mouth.reserved, entry.eyeWord};
}

void recordBox(BeautyFaceAnalysis &entry, const BeautyRect &rect) {
  entry.reserved0 = rect.x;
  entry.mouth.reserved = rect.y;
  entry.eyeWord = rect.width;
}

// Forgets everything measured for the entry's face, keeping its id.
void clearEntry(FaceAllocator *allocator, BeautyFaceAnalysis &entry) {
  // The entry owns these three blocks, and the memset below wipes the pointers to them, so they
  // must be freed first.
  Beauty_Free(allocator, entry.mouth.upperLip);
  Beauty_Free(allocator, entry.mouth.lowerLip);
  Beauty_Free(allocator, entry.mouth.mouthLine);
  const std::int32_t id = entry.faceId;
  std::memset(static_cast<void *>(&entry), 0, sizeof(entry));
  entry.faceId = id;
}

// The entry of a face: its own, else the first free one claimed for it; null when there is none.
// An entry recorded for another face box is cleared first, so no block of the old box is reused.
BeautyFaceAnalysis *claimEntry(BeautyLibrary *library, const BeautyFace &face) {
  BeautyFaceAnalysis *cache = Beauty_AnalysisCache(library);
  if (!cache || library->cacheCount <= 0)
    return nullptr;
  // The whole cache is searched for the id before a free entry is taken, otherwise a face stored
  // behind a free entry would get a second one.
  for (std::int32_t i = 0; i < library->cacheCount; ++i) {
    BeautyFaceAnalysis &entry = cache[i];
    if (entry.faceId != face.id)
      continue;
    const RecordedBox box = recordedBox(entry);
    // A width of 0 means that no box was recorded yet. The height is not compared, so a change in
    // height alone keeps the old measurements.
    if (box.width != 0 && (box.x != face.rect.x || box.y != face.rect.y || box.width != face.rect.width))
      clearEntry(library->allocator, entry);
    recordBox(entry, face.rect);
    return &entry;
  }
  for (std::int32_t i = 0; i < library->cacheCount; ++i) {
    if (!isFree(cache[i]))
      continue;
    cache[i].faceId = face.id;
    recordBox(cache[i], face.rect);
    return &cache[i];
  }
  return nullptr;
}

BeautyFaceWork freshWork(const BeautyFace &face) {
  BeautyFaceWork work;
  std::memset(static_cast<void *>(&work), 0, sizeof(work));
  // The copy replaces the whole face, so the size field has to be set after it.
  work.face = face;
  work.face.size = 104;
  work.active = 1;
  return work;
}

// The two eye jobs of a face on two worker threads; the job codes are not consulted.
FaceEngineStatus runEyeJobs(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face,
                            BeautyFaceAnalysis &entry) {
  // Aligned copies are used, so the caller's face keeps its own eye boxes.
  BeautyRect boxes[2] = {face.eyeBox1, face.eyeBox2};
  for (BeautyRect &box : boxes)
    Beauty_AlignRectToChroma(&box, image->format);
  // The cleared range starts at eyeWord, which also holds the recorded box width. Without saving
  // it, claimEntry would take the entry as having no recorded box and miss a later move of the
  // face. The range ends before eyeFaceWidth, which irisStage has already set.
  const std::int32_t width = entry.eyeWord;
  std::memset(static_cast<void *>(&entry.eyeWord), 0,
              offsetof(BeautyFaceAnalysis, eyeFaceWidth) - offsetof(BeautyFaceAnalysis, eyeWord));
  entry.eyeWord = width;
  BeautyImageView view{};
  view.image = *image;
  view.fullWidth = static_cast<std::int32_t>(image->width);
  view.fullHeight = static_cast<std::int32_t>(image->height);
  BeautyEyeScan scans[2];
  BeautyEyeJob jobs[2];
  std::memset(static_cast<void *>(scans), 0, sizeof(scans));
  std::memset(static_cast<void *>(jobs), 0, sizeof(jobs));
  // Each job has its own box, eye record and scan, so the two threads write to separate results
  // and share the view. All of these except the eye records live on this stack frame.
  for (int i = 0; i < 2; ++i)
    jobs[i] = {96, i, library->allocator, &view, Beauty_RotationClass(face.roll), face.roll, &boxes[i],
               &entry.eyes[i], &scans[i]};
  BeautyWorker *workers[2] = {nullptr, nullptr};
  FaceEngineStatus status = Beauty_WorkerCreate(&workers[0]);
  if (status == FaceStatus_Ok)
    status = Beauty_WorkerCreate(&workers[1]);
  if (status != FaceStatus_Ok) {
    // When the second worker cannot be created, the first one exists already and must be destroyed
    // here.
    if (workers[0])
      Beauty_WorkerDestroy(workers[0]);
    return status;
  }
  bool posted[2];
  // A job that could not be posted is not reported as an error. Its eye record keeps the zeros
  // from above, and the radius of 0 makes Beauty_AcceptIrisPair refuse the pair.
  for (int i = 0; i < 2; ++i)
    posted[i] = Beauty_WorkerPost(workers[i], &Beauty_AnalyseEyeJob, &jobs[i]) == FaceStatus_Ok;
  for (int i = 0; i < 2; ++i) {
    // The wait has to end before this function returns, since the jobs point to local variables. A
    // worker without a posted job is not waited for.
    if (posted[i])
      Beauty_WorkerWait(workers[i]);
    Beauty_WorkerDestroy(workers[i]);
  }
  // The scan boundaries are released after both workers are gone, so no job can still be using
  // them.
  for (BeautyEyeScan &scan : scans) {
    Beauty_Free(library->allocator, scan.leftBoundary);
    Beauty_Free(library->allocator, scan.rightBoundary);
  }
  return FaceStatus_Ok;
}

// Moves positions from the image's origin to that of the face box. A second call would subtract
// the box again, so irisStage calls it once, when a pair is accepted, and eyesFound bars later
// runs.
void makeFaceRelative(BeautyEyeAnalysis &eye, const BeautyRect &rect) {
  eye.area.x -= rect.x;
  eye.centreX -= rect.x;
  eye.area.y -= rect.y;
  eye.reserved -= rect.y;
  eye.centreY -= rect.y;
  eye.upperLid -= rect.y;
  eye.lowerLid -= rect.y;
}

void irisStage(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face, BeautyFaceAnalysis &entry,
               FaceEngineStatus *r) {
  // Found eyes are reused without looking at the image again. Otherwise a face that does not fit
  // overwrites the status directly, while the outcome of the search is merged into it with
  // Beauty_CombineStageResult.
  if (entry.eyesFound) {
    entry.readyFeatures |= BeautyFeature_EyeEnlargement;
  } else if (!fits(face, *image)) {
    *r = FaceStatus_BadArgument;
  } else {
    entry.eyeFaceWidth = face.rect.width;
    if (!hasBoth(face)) {
      Beauty_CombineStageResult(r, FaceStatus_NothingFound);
    } else if (!Beauty_ImageIsValid(image)) {
      *r = FaceStatus_BadArgument;
    } else {
      const FaceEngineStatus jobs = runEyeJobs(library, image, face, entry);
      if (jobs != FaceStatus_Ok) {
        Beauty_CombineStageResult(r, jobs);
      } else if (Beauty_AcceptIrisPair(&entry.eyes[0], &entry.eyes[1])) {
        entry.eyesFound = 1;
        entry.readyFeatures |= BeautyFeature_EyeEnlargement;
        makeFaceRelative(entry.eyes[0], face.rect);
        makeFaceRelative(entry.eyes[1], face.rect);
        Beauty_CombineStageResult(r, FaceStatus_Ok);
      } else {
        // With the flag left at 0, the next run searches for the irises again.
        entry.eyesFound = 0;
        Beauty_CombineStageResult(r, FaceStatus_NothingFound);
      }
    }
  }
  // This follows the iris search because the catchlight needs its eyes. It also runs when the eyes
  // come from an earlier call and the catchlight was not prepared then.
  if (entry.catchlightPrepared)
    entry.readyFeatures |= BeautyFeature_Catchlight;
  else if (entry.eyesFound == 1)
    Beauty_PrepareCatchlight(library, image, &face, &entry, r);
}

// The mascara, eyeshadow and lipstick inputs: present once the face fits and has both eye boxes.
void presenceStage(const BeautyImage *image, const BeautyFace &face, std::int32_t &ready, std::int32_t &faceWidth,
                   std::uint32_t bit, bool needsImage, bool needsLandmarks, BeautyFaceAnalysis &entry,
                   FaceEngineStatus *r) {
  // ready and faceWidth are references to fields of the entry, so what is set below lasts into
  // later runs and ends them here.
  if (ready) {
    entry.readyFeatures |= bit;
    return;
  }
  if (!fits(face, *image) || (needsImage && !Beauty_ImageIsValid(image))) {
    *r = FaceStatus_BadArgument;
    return;
  }
  // Lipstick records its face width even if the eye boxes turn out to be missing; the other
  // features get theirs only on success.
  if (bit == BeautyFeature_Lipstick)
    faceWidth = face.rect.width;
  if (!hasBoth(face) || (needsLandmarks && face.landmarkCount == 0)) {
    Beauty_CombineStageResult(r, FaceStatus_NothingFound);
    return;
  }
  ready = 1;
  faceWidth = face.rect.width;
  entry.readyFeatures |= bit;
  *r = FaceStatus_Ok;
}

void analyseFace(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face, BeautyFaceAnalysis &entry,
                 bool all, std::uint32_t enabled, FaceEngineStatus *r) {
  const bool eyesKnown = hasBoth(face);
  // The ready bits describe the current run and start from zero, while the measurements and their
  // done flags stay in the entry.
  entry.readyFeatures = 0;
  if (all) {
    entry.readyFeatures = BeautyFeature_SkinSmoothing | BeautyFeature_SkinToning | BeautyFeature_BlemishRemoval;
    *r = FaceStatus_Ok;
  } else {
    for (std::uint32_t bit : {BeautyFeature_SkinSmoothing, BeautyFeature_SkinToning, BeautyFeature_BlemishRemoval})
      if (enabled & bit) {
        entry.readyFeatures |= bit;
        *r = FaceStatus_Ok;
      }
  }
  auto wanted = [&](std::uint32_t bits) { return all || (enabled & bits) != 0; };
  // Lipstick needs the mouth measurement too, so either feature starts it, but success here sets
  // the teeth bit alone. The lipstick bit comes from its own presence stage further down.
  if (wanted(BeautyFeature_TeethWhitening | BeautyFeature_Lipstick)) {
    if (entry.mouth.done) {
      entry.readyFeatures |= BeautyFeature_TeethWhitening;
    } else {
      const BeautyFaceWork work = freshWork(face);
      const FaceEngineStatus status = Beauty_AnalyseMouth(library, image, &work, &entry.mouth);
      if (status == FaceStatus_Ok)
        entry.readyFeatures |= BeautyFeature_TeethWhitening;
      Beauty_CombineStageResult(r, status);
    }
  }
  if (wanted(BeautyFeature_EyeEnlargement | BeautyFeature_Catchlight))
    irisStage(library, image, face, entry, r);
  if (wanted(BeautyFeature_Blush)) {
    // The cheek boxes are computed from the face alone; the image serves only for the size check.
    if (entry.cheeksReady) {
      entry.readyFeatures |= BeautyFeature_Blush;
    } else if (!fits(face, *image)) {
      *r = FaceStatus_BadArgument;
    } else if (!eyesKnown) {
      Beauty_CombineStageResult(r, FaceStatus_NothingFound);
    } else {
      Beauty_ComputeCheekBoxes(&face, entry.cheekBoxes);
      entry.cheeksReady = 1;
      entry.cheekFaceWidth = face.rect.width;
      entry.readyFeatures |= BeautyFeature_Blush;
      *r = FaceStatus_Ok;
    }
  }
  if (wanted(BeautyFeature_Mascara))
    presenceStage(image, face, entry.mascaraReady, entry.mascaraFaceWidth, BeautyFeature_Mascara, false, true, entry, r);
  if (wanted(BeautyFeature_Eyeshadow))
    presenceStage(image, face, entry.eyeshadowReady, entry.eyeshadowFaceWidth, BeautyFeature_Eyeshadow, true, false,
                  entry, r);
  if (wanted(BeautyFeature_Lipstick))
    presenceStage(image, face, entry.lipstickReady, entry.lipstickFaceWidth, BeautyFeature_Lipstick, true, false,
                  entry, r);
  if (eyesKnown) {
    if (all) {
      // The mask has bits 1, 5 and 12 to 15 set. In the order of enabledFeatures these are the
      // same six features that the loop in the other branch tests one by one.
      entry.readyFeatures |= 0xf022;
      *r = FaceStatus_Ok;
    } else {
      for (std::uint32_t bit : {BeautyFeature_Deflash, BeautyFeature_EyeEnhancement, BeautyFeature_Eyeliner,
                                BeautyFeature_Lipliner, BeautyFeature_LipSharpening, BeautyFeature_EyeCircles})
        if (enabled & bit) {
          entry.readyFeatures |= bit;
          *r = FaceStatus_Ok;
        }
    }
  }
}

std::uint32_t area(const BeautyFace &face) {
  return static_cast<std::uint32_t>(face.rect.width) * static_cast<std::uint32_t>(face.rect.height);
}

// Falls back to the first face for an unknown id, so count must be at least 1. The ids that
// orderIds passes in come from the same faces and are always found.
const BeautyFace *faceWithId(const BeautyFace *faces, std::int32_t count, std::int32_t id) {
  for (std::int32_t i = 0; i < count; ++i)
    if (faces[i].id == id)
      return &faces[i];
  return &faces[0];
}

void orderIds(const BeautyFace *faces, std::int32_t count, std::int32_t *ids) {
  for (std::int32_t i = 0; i < count; ++i)
    ids[i] = faces[i].id;
  // An insertion sort in which the displaced id stays at position k and is compared with the
  // remaining ones. Take A without eye boxes and area 100, B with eye boxes and area 50, and C
  // with eye boxes and area 80. The order goes from A B C to B A C and ends as C B A.
  for (std::int32_t k = 1; k < count; ++k)
    for (std::int32_t j = 0; j < k; ++j) {
      // Both faces are looked up again in each step, because a swap changes which id stands at
      // position k.
      const BeautyFace &a = *faceWithId(faces, count, ids[j]), &b = *faceWithId(faces, count, ids[k]);
      const bool eyesA = hasBoth(a), eyesB = hasBoth(b);
      if ((eyesB && !eyesA) || (eyesA == eyesB && area(a) < area(b)))
        std::swap(ids[j], ids[k]);
    }
}

// Grows the cache by a zeroed entry for every face id it does not hold; -3 (cache unchanged) without
// memory.
FaceEngineStatus growCache(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count) {
  const BeautyFaceAnalysis *old = Beauty_AnalysisCache(library);
  const std::int32_t oldCount = old ? library->cacheCount : 0;
  std::int32_t added = 0;
  // With ids 7 and 9 cached, faces 9 and 12 add one entry. The new entry stays all zero here, and
  // claimEntry gives it the id later.
  for (std::int32_t i = 0; i < count; ++i) {
    bool known = false;
    for (std::int32_t k = 0; k < oldCount && !known; ++k)
      known = old[k].faceId == faces[i].id;
    added += known ? 0 : 1;
  }
  if (added == 0)
    return FaceStatus_Ok;
  const std::uint32_t bytes = Beauty_AllocSize(static_cast<std::uint64_t>(oldCount) + added, sizeof(BeautyFaceAnalysis));
  auto *grown = static_cast<BeautyFaceAnalysis *>(Beauty_Alloc(library->allocator, bytes));
  if (!grown)
    return FaceStatus_OutOfMemory;
  std::memset(static_cast<void *>(grown), 0, bytes);
  // The byte copy hands the mouth blocks over to the new array. That is why only the old array
  // itself is freed below and not the blocks its entries point to.
  if (oldCount > 0)
    std::memcpy(static_cast<void *>(grown), old, static_cast<std::size_t>(oldCount) * sizeof(BeautyFaceAnalysis));
  Beauty_Free(library->allocator, library->cache);
  library->cache = reinterpret_cast<BeautyFaceCacheRecord *>(grown);
  library->cacheCount = oldCount + added;
  return FaceStatus_Ok;
}

} // namespace

// Compares the radii with each other and the distance of the centres with the sum of the radii, so
// the test does not depend on the size of the face. An eye without a radius fails at once, which
// also keeps the divisor above zero.
std::int32_t Beauty_AcceptIrisPair(const BeautyEyeAnalysis *first, const BeautyEyeAnalysis *second) {
  const std::int64_t r1 = first->radius, r2 = second->radius;
  if (r1 <= 0 || r2 <= 0)
    return 0;
  const std::int64_t dx = second->centreX - first->centreX, dy = second->centreY - first->centreY;
  const std::uint64_t squared = static_cast<std::uint64_t>(dx * dx + dy * dy);
  // The square root for 32-bit input is used when the sum fits, and the 64-bit one only beyond
  // that.
  const std::uint64_t dist = squared > 0xFFFFFFFFu ? Beauty_IntSqrt64(squared)
                                                  : Beauty_IntSqrt(static_cast<std::uint32_t>(squared));
  // For radii 10 and 12 sum5 is 110 and spread is 2000 / 110 = 18, which passes. Radii 10 and 19
  // give 9000 / 145 = 62, which is too unequal.
  const std::uint64_t sum5 = static_cast<std::uint64_t>(5 * (r1 + r2));
  const std::uint64_t spread = static_cast<std::uint64_t>(std::llabs(r1 - r2)) * 1000 / sum5;
  const std::uint64_t apart = dist * 10 / sum5;
  // The divisions drop the remainder, so with sum5 = 110 the distances 77 to 153 are accepted: 76
  // gives 6 and 154 gives 14.
  return spread <= 59 && apart >= 7 && apart <= 13 ? 1 : 0;
}

FaceEngineStatus Beauty_RunFaceAnalysis(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                        std::int32_t count, std::int32_t analyseAll) {
  if (!library || !image)
    return FaceStatus_BadArgument;
  const bool all = analyseAll != 0;
  const std::uint32_t enabled = enabledFeatures(library->config);
  // A full run still calls the shape analysis when there are no faces, whereas a run by enabled
  // features ends here.
  if (count < 1 || !faces)
    return all ? Beauty_AnalyseFaceShape(library, image, faces, count, Beauty_AnalysisCache(library))
               : FaceStatus_NothingFound;
  FaceEngineStatus r = FaceStatus_NothingFound;
  for (std::int32_t i = 0; i < count; ++i) {
    // A face that finds neither its own entry nor a free one is skipped without an error.
    BeautyFaceAnalysis *entry = claimEntry(library, faces[i]);
    if (entry)
      analyseFace(library, image, faces[i], *entry, all, enabled, &r);
  }
  // The shape step takes all faces together and reads the cache, so it runs after the loop has
  // claimed the entries.
  if (all || (enabled & BeautyFeature_FaceSlimming))
    Beauty_CombineStageResult(&r, Beauty_AnalyseFaceShape(library, image, faces, count, Beauty_AnalysisCache(library)));
  return r;
}

FaceEngineStatus Beauty_RunFaceAnalysis(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                        std::int32_t count, void *) {
  // The typed 0 selects the overload above with analyseAll off.
  return Beauty_RunFaceAnalysis(library, image, faces, count, std::int32_t(0));
}

FaceEngineStatus Beauty_AnalyseFaces(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                     std::int32_t count, void *outIds, BeautyAnalysisBind bind) {
  if (!library || !image || !faces || count < 1 || !bind)
    return FaceStatus_BadArgument;
  library->usageBits |= kUsedFaceAnalysis;
  library->noFaceIds = 0;
  // Faces count as anonymous only when every id is 0. If just some are 0, two of them are
  // duplicates and the call is refused.
  bool anonymous = true;
  for (std::int32_t i = 0; i < count; ++i)
    anonymous = anonymous && faces[i].id == 0;
  if (!anonymous)
    for (std::int32_t i = 0; i < count; ++i)
      for (std::int32_t j = i + 1; j < count; ++j)
        if (faces[i].id == faces[j].id)
          return FaceStatus_BadArgument;
  std::int32_t inside = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // An empty face box refuses the whole call, while a face that merely does not fit is left out
    // further down.
    if (faces[i].rect.width < 1 || faces[i].rect.height < 1)
      return FaceStatus_BadArgument;
    inside += fits(faces[i], *image) ? 1 : 0;
  }
  // A face whose box or eye boxes cross the picture's edge is left without analysis, so that one face at
  // the edge does not cost the others theirs.
  if (inside == 0)
    return FaceStatus_BadArgument;
  FaceEngineStatus status = bind(library, image);
  if (status != FaceStatus_Ok)
    return status;
  // Faces without ids would all resolve to one entry: they are analysed as 1..count in input order.
  BeautyFace *numbered = nullptr;
  if (anonymous)
    library->noFaceIds = 1;
  // The caller's array is const, so new ids or a shorter list need a copy.
  if (anonymous || inside < count) {
    numbered = static_cast<BeautyFace *>(
        Beauty_Alloc(library->allocator, Beauty_AllocSize(static_cast<std::uint64_t>(count), sizeof(BeautyFace))));
    if (!numbered)
      return FaceStatus_OutOfMemory;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      if (!fits(faces[i], *image))
        continue;
      numbered[kept] = faces[i];
      // Ids follow the input position and not the position in the copy: of three anonymous faces
      // with the second left out, the others get 1 and 3.
      if (anonymous)
        numbered[kept].id = i + 1;
      ++kept;
    }
    // From here on faces and count mean the kept ones, so outIds receives that many ids and its
    // remaining places are not written.
    faces = numbered;
    count = kept;
  }
  status = growCache(library, faces, count);
  if (status == FaceStatus_Ok) {
    status = Beauty_RunFaceAnalysis(library, image, faces, count, std::int32_t(1));
    const BeautyImage &bound = library->bound.region.image;
    // Preparation comes after the analysis and uses the size of the bound image. A face that
    // cannot be prepared skips its regions and does not change the returned status.
    for (std::int32_t i = 0; i < count; ++i) {
      BeautyFaceWork work = freshWork(faces[i]);
      work.prepared = Beauty_PrepareFace(library, bound.width, bound.height, &work);
      if (work.prepared)
        Beauty_PrepareFaceRegions(library, &work, 1, 1024, 1024);
    }
    // The ids are written even when the analysis returned an error, as long as the cache could be
    // grown.
    if (outIds)
      orderIds(faces, count, static_cast<std::int32_t *>(outIds));
  }
  // faces may point into this copy, so it is released after its last use; it is null when the
  // caller's array was used directly.
  Beauty_Free(library->allocator, numbered);
  return status;
}

