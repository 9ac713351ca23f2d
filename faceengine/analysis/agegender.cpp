/*
 * Creates, configures and destroys the face classifier and answers queries about single faces. A
 * caller takes the module, creates a classifier with an allocator, may set parameters, classifies
 * through the operations table, then reads results by face index and destroys the object. The
 * records, the pointer order and the match flags share one capacity and are allocated and freed
 * together; a capacity of 0 marks a classifier without them. The installed module pointer is the
 * only process-wide state that changes.
 */
#include "faceengine/analysis/agegender.h"

#include <atomic>
#include <cstring>

namespace {

const AgeGenderModuleOperations kModuleOperations = {&AgeGender_GetInfo, &AgeGender_Create,
                                                     &AgeGender_ModuleReserved};
const AgeGenderModule kModule = {&kModuleOperations};

const AgeGenderInfo kInfo = {sizeof(AgeGenderInfo), 0x01001BF6u, {6, 4}, __DATE__ " " __TIME__, "1-0-26-502"};

const AgeGenderOperations kOperations = {&AgeGender_Destroy, &AgeGender_SetParameters, &AgeGender_Classify,
                                         &AgeGender_Reserved, &AgeGender_GetFaceResult};

// Create allocates for this many faces, so a classifier can run before AgeGender_SetParameters is
// ever called.
constexpr std::int32_t DefaultCapacity = 20;

// Null stands for the built-in module. Only the pointer is kept, so a module must stay alive for
// as long as it is installed.
std::atomic<const AgeGenderModule *> g_installed{nullptr};

// Nulling the pointers keeps a later call, such as Destroy after a rejected SetParameters, from
// freeing the same memory twice.
void FreeBuffers(AgeGenderClassifier *classifier) {
  Beauty_Free(classifier->allocator, classifier->records);
  Beauty_Free(classifier->allocator, classifier->order);
  Beauty_Free(classifier->allocator, classifier->matchFlags);
  classifier->records = nullptr;
  classifier->order = nullptr;
  classifier->matchFlags = nullptr;
  classifier->capacity = 0;
}

// Zeroed records, pointer i at record i, flags cleared; false (and no buffers) when memory runs out.
bool AllocateBuffers(AgeGenderClassifier *classifier, std::uint32_t capacity) {
  FaceAllocator *allocator = classifier->allocator;
  const std::uint32_t recordBytes = Beauty_AllocSize(capacity, sizeof(AgeGenderFaceRecord));
  const std::uint32_t orderBytes = Beauty_AllocSize(capacity, sizeof(AgeGenderFaceRecord *));
  const std::uint32_t flagBytes = Beauty_AllocSize(capacity, 2);
  // A byte count of 0 counts as a failed allocation: the pointer stays null and the check below
  // gives back whatever was obtained.
  classifier->records =
      static_cast<AgeGenderFaceRecord *>(recordBytes ? Beauty_Alloc(allocator, recordBytes) : nullptr);
  classifier->order =
      static_cast<AgeGenderFaceRecord **>(orderBytes ? Beauty_Alloc(allocator, orderBytes) : nullptr);
  classifier->matchFlags =
      static_cast<std::uint8_t *>(flagBytes ? Beauty_Alloc(allocator, flagBytes) : nullptr);
  if (!classifier->records || !classifier->order || !classifier->matchFlags) {
    FreeBuffers(classifier);
    return false;
  }
  std::memset(classifier->records, 0, recordBytes);
  std::memset(classifier->matchFlags, 0, flagBytes);
  for (std::uint32_t i = 0; i < capacity; ++i)
    classifier->order[i] = &classifier->records[i];
  classifier->capacity = static_cast<std::int32_t>(capacity);
  return true;
}

// The checks the two per-face queries share; the record of the face, or null with the status.
AgeGenderFaceRecord *RecordAt(AgeGenderClassifier *classifier, std::int32_t index, FaceEngineStatus *status) {
  if (!classifier) {
    *status = FaceStatus_BadArgument;
    return nullptr;
  }
  // This comes before the index check because SetParameters can drop the buffers while faceCount
  // still holds the former count; order is null then.
  if (classifier->capacity == 0) {
    classifier->faceCount = 0;
    *status = FaceStatus_Failed;
    return nullptr;
  }
  // With 3 faces classified, indexes 0 to 2 pass and 3 is refused even at capacity 20, since later
  // pointers belong to no face.
  if (classifier->faceCount == 0 || index < 0 || index >= classifier->faceCount) {
    *status = FaceStatus_BadArgument;
    return nullptr;
  }
  *status = FaceStatus_Ok;
  return classifier->order[index];
}

} // namespace

const AgeGenderModule *AgeGender_GetModule() {
  const AgeGenderModule *installed = g_installed.load();
  return installed != nullptr ? installed : &kModule;
}

void AgeGender_InstallModule(const AgeGenderModule *module) {
  g_installed.store(module);
}

const AgeGenderInfo *AgeGender_GetInfo(const AgeGenderModule *) {
  return &kInfo;
}

FaceEngineStatus AgeGender_Create(const AgeGenderModule *, FaceAllocator *allocator,
                                  AgeGenderClassifier **classifier) {
  if (!classifier)
    return FaceStatus_BadArgument;
  *classifier = nullptr;
  if (!allocator)
    return FaceStatus_Failed;
  auto *object = static_cast<AgeGenderClassifier *>(Beauty_Alloc(allocator, sizeof(AgeGenderClassifier)));
  if (!object)
    return FaceStatus_OutOfMemory;
  // Zeroing leaves ownsAllocator at 0, so Destroy frees the object but does not release the
  // caller's allocator.
  std::memset(object, 0, sizeof *object);
  object->operations = &kOperations;
  object->allocator = allocator;
  object->tracking = 1;
  if (!AllocateBuffers(object, DefaultCapacity)) {
    AgeGender_Destroy(object);
    return FaceStatus_OutOfMemory;
  }
  *classifier = object;
  return FaceStatus_Ok;
}

FaceEngineStatus AgeGender_ModuleReserved(const AgeGenderModule *, std::intptr_t, std::intptr_t,
                                          std::intptr_t *out) {
  if (out)
    *out = 0;
  return FaceStatus_Unsupported;
}

FaceEngineStatus AgeGender_Destroy(AgeGenderClassifier *classifier) {
  if (!classifier)
    return FaceStatus_BadArgument;
  FreeBuffers(classifier);
  // Both values live in the object, so they are read before it is freed; the allocator is released
  // last because it frees the object.
  FaceAllocator *allocator = classifier->allocator;
  const bool owns = classifier->ownsAllocator != 0;
  Beauty_Free(allocator, classifier);
  if (owns)
    allocator->operations->release(allocator);
  return FaceStatus_Ok;
}

// Past the null check every path drops the buffers, so face histories end even if the capacity
// stays the same. After a rejected block the capacity is 0 and classification fails until a later
// call allocates again.
FaceEngineStatus AgeGender_SetParameters(AgeGenderClassifier *classifier, const AgeGenderParams *params) {
  if (!classifier || !params)
    return FaceStatus_BadArgument;
  if (params->size <= 7) {
    FreeBuffers(classifier);
    return FaceStatus_BadArgument;
  }
  classifier->tracking = 1;
  // The mode fills bytes 8 to 11, so it is read only from a block that long: size 8 with maxFaces
  // 5 tracks 5 faces, size 12 with mode 1 turns tracking off.
  if (params->size >= 12) {
    if (params->mode == 1) {
      classifier->tracking = 0;
    } else if (params->mode != 0) {
      FreeBuffers(classifier);
      return FaceStatus_BadArgument;
    }
  }
  FreeBuffers(classifier);
  classifier->faceCount = 0;
  if (params->maxFaces == 0)
    return FaceStatus_Ok;
  // A capacity no allocation can hold fails like any allocation.
  if (params->maxFaces > 0x7fffffffu || !AllocateBuffers(classifier, params->maxFaces))
    return FaceStatus_OutOfMemory;
  return FaceStatus_Ok;
}

FaceEngineStatus AgeGender_Reserved(AgeGenderClassifier *) {
  return FaceStatus_Unsupported;
}

// Either output may be null. An Ok status only means the index is valid: while tracking, a face
// that got no patch still shows its record's earlier category and confidence, and
// AgeGender_GetFaceValue tells the two cases apart.
FaceEngineStatus AgeGender_GetFaceResult(AgeGenderClassifier *classifier, std::int32_t index,
                                         std::int32_t *category, std::int32_t *confidence) {
  FaceEngineStatus status = FaceStatus_Ok;
  const AgeGenderFaceRecord *record = RecordAt(classifier, index, &status);
  if (!record)
    return status;
  if (category)
    *category = record->category;
  if (confidence)
    *confidence = record->confidence;
  return FaceStatus_Ok;
}

// Callers use this function directly, as the operations table has no slot for it.
FaceEngineStatus AgeGender_GetFaceValue(AgeGenderClassifier *classifier, std::int32_t index,
                                        std::int32_t *value) {
  FaceEngineStatus status = FaceStatus_Ok;
  const AgeGenderFaceRecord *record = RecordAt(classifier, index, &status);
  if (!record)
    return status;
  if (value)
    *value = record->classified;
  return FaceStatus_Ok;
}
