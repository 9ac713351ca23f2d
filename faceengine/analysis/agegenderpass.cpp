/*
 * Runs one classification over the faces of a gray photo. Matching comes first and reorders the
 * classifier's pointers so that pointer i is the record of face i; the later steps and the
 * per-face queries rely on that. Then the eye-aligned patches are built, and each built patch goes
 * through the network, whose scores enter the record's histories and yield its category. Patches
 * and network memory last for one call, while records last between calls, which lets tracking
 * smooth a face's scores over time.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "faceengine/analysis/agegender.h"
#include "faceengine/analysis/agegendercategory.h"
#include "faceengine/analysis/agegenderpatch.h"
#include "faceengine/network/agegendernetwork.h"

// The classification pass: records matched to the faces, one eye-aligned patch per face, the age and
// gender network on each patch, and the category of what it says.
namespace {

static_assert(AgeGenderPatchSide == AgeGenderNetworkInputSide, "the patch is the network's input");

void ClearRecord(AgeGenderFaceRecord *record) {
  std::memset(record, 0, sizeof *record);
}

// ((oh * ow * 100) / (Wx * Wx)) * Wn / Wx > 80, left to right.
bool Overlaps(const AgeGenderFace &face, const AgeGenderFaceRecord &record) {
  // Widths alone stand for the face size. Two 100-pixel squares shifted by 10 both ways give 90 *
  // 90 * 100 / 10000 = 81 and match; shifted by 11 they give 79 and do not. A 90-pixel square
  // inside a 100-pixel one gives 81, then 81 * 90 / 100 = 72, so a change of size counts as well.
  const std::int64_t ow = std::min<std::int64_t>(face.x + face.width, record.x + record.width) -
                          std::max<std::int64_t>(record.x, face.x);
  const std::int64_t oh = std::min<std::int64_t>(face.y + face.height, record.y + record.height) -
                          std::max<std::int64_t>(record.y, face.y);
  const std::int64_t wx = std::max(record.width, face.width), wn = std::min(record.width, face.width);
  // A cleared record has no width, so it ends here and cannot match a face by position.
  if (ow <= 0 || oh <= 0 || wx <= 0)
    return false;
  return (oh * ow * 100) / (wx * wx) * wn / wx > 80;
}

// Gives face i the record pointer i; false when a face finds no record.
bool MatchRecords(AgeGenderClassifier *classifier, const AgeGenderFace *faces, std::int32_t count) {
  const std::int32_t capacity = classifier->capacity;
  std::uint8_t *taken = classifier->matchFlags, *matched = classifier->matchFlags + capacity;
  // Without tracking no history may carry over, so all records are emptied before faces are
  // matched.
  if (!classifier->tracking)
    for (std::int32_t r = 0; r < capacity; ++r)
      ClearRecord(&classifier->records[r]);
  std::memset(classifier->matchFlags, 0, static_cast<std::size_t>(capacity) * 2);
  for (std::int32_t i = 0; i < count; ++i)
    for (std::int32_t r = 0; r < capacity; ++r) {
      AgeGenderFaceRecord *record = classifier->order[r];
      // The flags follow the record's place in the records array, not its place in order, because
      // order is shuffled by earlier calls.
      const std::int32_t index = static_cast<std::int32_t>(record - classifier->records);
      if (taken[index] || !Overlaps(faces[i], *record))
        continue;
      taken[index] = 1;
      matched[i] = 1;
      // Position links a face to its record across calls. The record takes the new id here so that
      // the loop below can find it by id.
      record->faceId = faces[i].faceId;
      break;
    }
  // Records that no face overlapped lose their history and become free for new faces. This has to
  // wait until every face has had its turn.
  for (std::int32_t r = 0; r < capacity; ++r)
    if (!taken[r])
      ClearRecord(&classifier->records[r]);
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t found = -1;
    // The search starts at i because the pointers before it are already settled. Id 0 is not
    // searched for, as it marks a free record.
    for (std::int32_t r = i; r < capacity && found < 0; ++r)
      if (classifier->order[r]->faceId == faces[i].faceId && faces[i].faceId != 0)
        found = r;
    for (std::int32_t r = i; r < capacity && found < 0; ++r)
      if (classifier->order[r]->faceId == 0)
        found = r;
    if (found < 0)
      return false;
    AgeGenderFaceRecord *record = classifier->order[found];
    // Swapping keeps each record in order exactly once: if face 0 finds its record at pointer 2,
    // pointers 0 and 2 trade places.
    classifier->order[found] = classifier->order[i];
    classifier->order[i] = record;
    record->faceId = faces[i].faceId;
    // Storing the newest position lets a slowly moving face overlap its record again in the next
    // call.
    record->x = faces[i].x;
    record->y = faces[i].y;
    record->width = faces[i].width;
    record->height = faces[i].height;
  }
  for (std::int32_t r = count; r < capacity; ++r)
    ClearRecord(classifier->order[r]);
  return true;
}

// Sum of the ten entries without the first smallest and the first largest, / 8.
std::int32_t TrimmedMean(const std::int32_t (&history)[AgeGenderHistory]) {
  // The entries 1 to 10 lose 1 and 10, and the remaining 44 gives 5, rounded down. Unfilled
  // entries count as zeros: three scores of 800 in a new history give 1600 / 8 = 200, so results
  // climb over the first passes.
  std::int32_t low = 0, high = 0;
  for (std::int32_t i = 1; i < AgeGenderHistory; ++i) {
    if (history[i] < history[low])
      low = i;
    if (history[i] > history[high])
      high = i;
  }
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < AgeGenderHistory; ++i)
    if (i != low && i != high)
      sum += history[i];
  return static_cast<std::int32_t>(sum >> 3);
}

std::int32_t ToFixed(float value, float scale) {
  return static_cast<std::int32_t>(std::lround(static_cast<double>(value) * scale));
}

// Owns the memory of one pass. The destructor frees it on every return path, including after a
// partly failed allocate, so the pointers start as null.
struct PassBuffers {
  FaceAllocator *allocator;
  std::uint8_t *patches = nullptr;
  std::uint8_t *built = nullptr;
  float *input = nullptr;
  void *scratch = nullptr;

  explicit PassBuffers(FaceAllocator *a) : allocator(a) {}
  ~PassBuffers() {
    Beauty_Free(allocator, patches);
    Beauty_Free(allocator, built);
    Beauty_Free(allocator, input);
    Beauty_Free(allocator, scratch);
  }
  bool allocate(std::int32_t count) {
    patches =
        static_cast<std::uint8_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(count, AgeGenderPatchBytes)));
    built = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(count, 1)));
    input = static_cast<float *>(Beauty_Alloc(
        allocator, Beauty_AllocSize(static_cast<std::uint64_t>(AgeGenderPatchBytes) * 3, sizeof(float))));
    scratch = Beauty_Alloc(allocator, static_cast<std::uint32_t>(AgeGenderNetwork_ScratchBytes()));
    if (!patches || !built || !input || !scratch)
      return false;
    // Faces skipped for missing eyes never write their flag, so it must start as not built.
    std::memset(built, 0, static_cast<std::size_t>(count));
    return true;
  }
};

// The network on one patch, the gray repeated in the three colour channels.
bool Estimate(const std::uint8_t *patch, const PassBuffers &buffers, AgeGenderEstimate *estimate) {
  for (std::int32_t p = 0; p < AgeGenderPatchBytes; ++p)
    buffers.input[3 * p] = buffers.input[3 * p + 1] = buffers.input[3 * p + 2] = patch[p];
  AgeGenderNetworkOutput out{};
  if (!AgeGenderNetwork_Run(buffers.input, &out, buffers.scratch))
    return false;
  estimate->femaleQ16 = ToFixed(out.female, 65536.0f);
  estimate->ageQ8 = ToFixed(out.age, 256.0f);
  estimate->maleQ16 = ToFixed(out.male, 65536.0f);
  return true;
}

void Score(AgeGenderFaceRecord *record, const AgeGenderEstimate &estimate, bool tracking) {
  // The order female, age, male is that of the history rows and of the AgeGenderEstimate fields
  // filled below.
  const std::int32_t scores[3] = {estimate.femaleQ16, estimate.ageQ8, estimate.maleQ16};
  std::int32_t values[3];
  for (int h = 0; h < 3; ++h)
    record->history[h][record->historyPosition] = scores[h];
  if (tracking) {
    // The histories are rings that share one position: after entry 9 the next score replaces entry
    // 0, the oldest.
    record->historyPosition = (record->historyPosition + 1) % AgeGenderHistory;
    for (int h = 0; h < 3; ++h)
      values[h] = TrimmedMean(record->history[h]);
  } else {
    record->historyPosition = 0;
    for (int h = 0; h < 3; ++h)
      values[h] = scores[h];
  }
  const AgeGenderCategory category = AgeGender_CategoryOf({values[0], values[1], values[2]});
  record->category = category.category;
  record->confidence = category.confidence;
}

} // namespace

FaceEngineStatus AgeGender_Classify(AgeGenderClassifier *classifier, std::int32_t, AgeGenderFace *faces,
                                    std::int32_t count, const BeautyImage *gray) {
  if (!classifier || !gray || !gray->planes[0].data || gray->planes[0].stride == 0)
    return FaceStatus_BadArgument;
  if (gray->format != BeautyFormat_Gray)
    return FaceStatus_Unsupported;
  if (classifier->capacity == 0) {
    classifier->faceCount = 0;
    return FaceStatus_Failed;
  }
  // Resetting faceCount makes the per-face queries refuse every index instead of answering with
  // results of an earlier photo.
  if (count < 0 || classifier->capacity < count) {
    classifier->faceCount = 0;
    return FaceStatus_BadArgument;
  }
  // An empty photo also ends tracking: a face that returns later starts with an empty history.
  if (count == 0) {
    for (std::int32_t r = 0; r < classifier->capacity; ++r)
      ClearRecord(&classifier->records[r]);
    classifier->faceCount = 0;
    return FaceStatus_Ok;
  }
  if (!faces)
    return FaceStatus_BadArgument;
  const bool matched = MatchRecords(classifier, faces, count);
  classifier->faceCount = count;
  if (!matched)
    return FaceStatus_Failed;

  PassBuffers buffers(classifier->allocator);
  if (!buffers.allocate(count))
    return FaceStatus_OutOfMemory;
  FaceEngineStatus running = FaceStatus_Ok;
  for (std::int32_t i = 0; i < count; ++i) {
    const AgeGenderFace &face = faces[i];
    if (face.eye1X == 0 || face.eye1Y == 0 || face.eye2X == 0 || face.eye2Y == 0)
      continue;
    bool built = false;
    running = AgeGender_NormaliseFace(classifier->allocator, gray, &faces[i],
                                      buffers.patches + static_cast<std::ptrdiff_t>(i) * AgeGenderPatchBytes,
                                      &built);
    buffers.built[i] = built ? 1 : 0;
  }
  if (running == FaceStatus_OutOfMemory)
    return FaceStatus_OutOfMemory;

  for (std::int32_t i = 0; i < count; ++i) {
    AgeGenderFaceRecord *record = classifier->order[i];
    record->classified = buffers.built[i];
    if (!buffers.built[i]) {
      // Only the write position restarts. The older entries, category and confidence stay in the
      // record, and the cleared classified flag marks them as not from this pass.
      record->historyPosition = 0;
      continue;
    }
    AgeGenderEstimate estimate{};
    // A network failure ends the pass midway: earlier faces already hold new scores, while later
    // ones still hold what their records had before.
    if (!Estimate(buffers.patches + static_cast<std::ptrdiff_t>(i) * AgeGenderPatchBytes, buffers, &estimate))
      return FaceStatus_Failed;
    Score(record, estimate, classifier->tracking != 0);
  }
  return FaceStatus_Ok;
}
