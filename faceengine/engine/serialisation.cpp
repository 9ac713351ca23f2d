/*
 * Stores a face list and the library's face cache in one flat buffer and rebuilds them from it.
 * The layout is a header, the face records, their point blocks, the cache section and an MD5
 * digest over all that precedes it. Writer and reader walk this layout in the same order, so a
 * change to one needs the same change in the other. The writer is called once for the size and
 * again to fill the buffer. The reader checks the digest and the section sizes before it allocates
 * or alters the engine, then rescales the faces to the caller's reference size.
 */
#include <cmath>
#include <cstring>

#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/faceengine.h"
#include "faceengine/engine/facelists.h"
#include "faceengine/kit/md5.h"

namespace {

// Six 32-bit words: total length, engine usage bits, library usage bits, reference size, face
// section length plus 8, and face count.
constexpr std::int64_t kHeader = 24;
// Two words: the length of the cache section, these 8 bytes included, and its record count.
constexpr std::int64_t kCacheHeader = 8;
constexpr std::int64_t kDigest = 16;
constexpr std::int64_t kBlocks = FaceLandmarkArrayBytes + FaceKeyPointBytes;

// Blocks are stored only as a pair, so a face with just one of them is written without either.
bool hasBlocks(const VTL_FACE &face) {
  return face.landmarks && face.keyPoints;
}

// Must agree with what the writer emits. A 408-byte record whose three arrays hold 10 values each
// makes 8 + 408 + 120 = 536; a library without a cache still takes 8.
std::int64_t cacheBytes(const BeautyLibrary *library) {
  std::int64_t bytes = kCacheHeader;
  if (!library->cache)
    return bytes;
  for (std::int32_t i = 0; i < library->cacheCount; ++i) {
    const BeautyFaceCacheRecord &r = library->cache[i];
    bytes += sizeof(BeautyFaceCacheRecord);
    if (r.hasArrays && r.arrayCount > 0)
      bytes += 3 * 4 * static_cast<std::int64_t>(r.arrayCount);
  }
  return bytes;
}

// Copies bytes because the position need not be aligned; the value is cut to its low 32 bits and
// kept in the machine's byte order.
void put32(std::uint8_t *at, std::int64_t value) {
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  std::memcpy(at, &v, 4);
}

std::int32_t get32(const std::uint8_t *at) {
  std::int32_t v = 0;
  std::memcpy(&v, at, 4);
  return v;
}

// Rounds to the nearest whole number with halves going up: 5 at ratio 0.5 gives 3, and -5 gives
// -2.
std::int32_t rescale(std::int32_t v, double ratio) {
  return static_cast<std::int32_t>(std::floor(static_cast<double>(v) * ratio + 0.5));
}

// The cache records of a buffer, rebuilt through the allocator; null with *failed on a failed allocation.
BeautyFaceCacheRecord *readCache(FaceAllocator *allocator, const std::uint8_t *at, std::int32_t records,
                                 bool *failed) {
  const std::uint32_t bytes =
      Beauty_AllocSize(static_cast<std::uint64_t>(records), sizeof(BeautyFaceCacheRecord));
  auto *cache = static_cast<BeautyFaceCacheRecord *>(Beauty_Alloc(allocator, bytes));
  if (!cache) {
    *failed = true;
    return nullptr;
  }
  // This also copies the writer's presence flags into the pointer fields.
  std::memcpy(static_cast<void *>(cache), at, bytes);
  const std::uint8_t *arrays = at + bytes;
  // The flags are cleared in all records before the first allocation, since the cleanup after a
  // failure would otherwise take a leftover 1 for an address.
  for (std::int32_t i = 0; i < records; ++i)
    std::memset(static_cast<void *>(cache[i].arrays), 0, sizeof cache[i].arrays);
  for (std::int32_t i = 0; i < records; ++i) {
    BeautyFaceCacheRecord &r = cache[i];
    if (!r.hasArrays || r.arrayCount <= 0)
      continue;
    const std::size_t arrayBytes = 4 * static_cast<std::size_t>(r.arrayCount);
    // The arrays follow the last record, three per record that has them. The caller has already
    // matched their total size against the buffer, so no bound is tested here.
    for (std::int32_t *&array : r.arrays) {
      array = static_cast<std::int32_t *>(Beauty_Alloc(allocator, static_cast<std::uint32_t>(arrayBytes)));
      if (!array) {
        Beauty_FreeFaceCacheEntry(allocator, cache, records);
        *failed = true;
        return nullptr;
      }
      std::memcpy(array, arrays, arrayBytes);
      arrays += arrayBytes;
    }
  }
  return cache;
}

} // namespace

FaceEngineStatus FaceEngine_SerializeFaces(FaceEngine *engine, std::int32_t referenceSize,
                                           const VTL_FACE *faces, std::int32_t count, std::uint8_t *buffer,
                                           std::int32_t *length) {
  if (!engine)
    return FaceStatus_Ok;
  if (!length)
    return FaceStatus_BadArgument;
  // An empty or absent list is no error: the buffer then carries just the cache.
  if (count < 1 || !faces)
    count = 0;
  if (count > FaceEngineMaxFaces)
    return FaceStatus_BadArgument;
  std::int64_t faceBytes = 0;
  for (std::int32_t i = 0; i < count; ++i)
    faceBytes += static_cast<std::int64_t>(sizeof(VTL_FACE)) + (hasBlocks(faces[i]) ? kBlocks : 0);
  const BeautyLibrary *library = engine->library;
  const std::int64_t cache = cacheBytes(library);
  const std::int64_t total = kHeader + faceBytes + cache + kDigest;
  // The length is stored and returned as a signed 32-bit value.
  if (total > 0x7FFFFFFF)
    return FaceStatus_BadArgument;
  // A missing buffer or a length that differs from the exact size turns the call into a size
  // query. It also returns Ok, so the caller has to compare the length to know whether anything
  // was written.
  if (!buffer || *length != total) {
    *length = static_cast<std::int32_t>(total);
    return FaceStatus_Ok;
  }
  // The zeroes matter later: an absent cache array is skipped over and its place must have defined
  // content.
  std::memset(buffer, 0, static_cast<std::size_t>(total));
  put32(buffer, total);
  put32(buffer + 4, engine->usageBits);
  put32(buffer + 8, library->usageBits);
  put32(buffer + 12, referenceSize);
  put32(buffer + 16, faceBytes + 8);
  put32(buffer + 20, count);
  std::uint8_t *at = buffer + kHeader;
  for (std::int32_t i = 0; i < count; ++i) {
    VTL_FACE record = faces[i];
    // Presence flags, not addresses: a stored list never shows where the writer's heap lay.
    record.keyPoints = reinterpret_cast<VTL_POINT *>(static_cast<std::uintptr_t>(faces[i].keyPoints ? 1 : 0));
    record.landmarks = reinterpret_cast<VTL_POINT *>(static_cast<std::uintptr_t>(faces[i].landmarks ? 1 : 0));
    std::memcpy(at, &record, sizeof record);
    at += sizeof record;
  }
  // Blocks come after all the records, in face order, with no gap for faces that lack them.
  for (std::int32_t i = 0; i < count; ++i) {
    if (!hasBlocks(faces[i]))
      continue;
    std::memcpy(at, faces[i].landmarks, FaceLandmarkArrayBytes);
    std::memcpy(at + FaceLandmarkArrayBytes, faces[i].keyPoints, FaceKeyPointBytes);
    at += kBlocks;
  }
  put32(at, cache);
  const std::int32_t records = library->cache ? library->cacheCount : 0;
  put32(at + 4, records);
  at += kCacheHeader;
  for (std::int32_t i = 0; i < records; ++i) {
    // Works on a copy, so the live cache keeps its real pointers.
    BeautyFaceCacheRecord record = library->cache[i];
    for (std::int32_t *&array : record.arrays)
      array = reinterpret_cast<std::int32_t *>(static_cast<std::uintptr_t>(array ? 1 : 0));
    std::memcpy(at, &record, sizeof record);
    at += sizeof record;
  }
  for (std::int32_t i = 0; i < records; ++i) {
    const BeautyFaceCacheRecord &r = library->cache[i];
    if (!r.hasArrays || r.arrayCount <= 0)
      continue;
    for (const std::int32_t *array : r.arrays) {
      const std::size_t bytes = 4 * static_cast<std::size_t>(r.arrayCount);
      if (array)
        std::memcpy(at, array, bytes);
      // Moves on even when the array is absent, because cacheBytes has counted three arrays for
      // this record.
      at += bytes;
    }
  }
  const std::array<std::uint8_t, 16> digest = md5Digest(buffer, static_cast<std::size_t>(total - kDigest));
  std::memcpy(buffer + total - kDigest, digest.data(), digest.size());
  return FaceStatus_Ok;
}

FaceEngineStatus FaceEngine_DeserializeFaces(FaceEngine *engine, const std::uint8_t *buffer,
                                             std::int32_t length, std::int32_t referenceSize,
                                             VTL_FACE **faces, std::int32_t *count) {
  if (!engine)
    return FaceStatus_Ok;
  if (!faces || !count)
    return FaceStatus_BadArgument;
  // The smallest valid buffer is 24 + 8 + 16 = 48 bytes, with no faces and no cache records.
  if (!buffer || length <= 20 || length < kHeader + kCacheHeader + kDigest)
    return FaceStatus_DataRejected;
  const std::array<std::uint8_t, 16> digest = md5Digest(buffer, static_cast<std::size_t>(length - kDigest));
  if (std::memcmp(digest.data(), buffer + length - kDigest, kDigest) != 0)
    return FaceStatus_DataRejected;

  // The digest proves integrity, not origin: every size and count is checked before it is used.
  const std::int64_t total = get32(buffer);
  const std::int64_t faceSection = static_cast<std::int64_t>(get32(buffer + 16)) - 8;
  const std::int32_t q = get32(buffer + 20);
  // Bounds the count and section before any record is read, in 64 bits so that the sums cannot
  // wrap. The 80 here is the stored size of a face record and must equal sizeof(VTL_FACE), which
  // the writer uses.
  if (total != length || q < 0 || q > FaceEngineMaxFaces || faceSection < 80 * static_cast<std::int64_t>(q) ||
      kHeader + faceSection + kCacheHeader + kDigest > length)
    return FaceStatus_DataRejected;
  std::int32_t withBlocks = 0;
  for (std::int32_t i = 0; i < q; ++i) {
    VTL_FACE record;
    std::memcpy(static_cast<void *>(&record), buffer + kHeader + 80 * i, sizeof record);
    if (record.landmarks && record.keyPoints)
      ++withBlocks;
    if (record.landmarkCount < 0 || record.landmarkCount > FaceLandmarkPoints)
      return FaceStatus_DataRejected;
  }
  // The length must match exactly: two faces, one with blocks, need 160 + kBlocks. This keeps the
  // block copies below inside the section.
  if (faceSection != 80 * static_cast<std::int64_t>(q) + kBlocks * withBlocks)
    return FaceStatus_DataRejected;
  const std::uint8_t *cacheAt = buffer + kHeader + faceSection;
  const std::int64_t cacheSection = get32(cacheAt);
  const std::int32_t r = get32(cacheAt + 4);
  // The same bound for the cache, where 408 must equal sizeof(BeautyFaceCacheRecord).
  if (r < 0 || r > FaceEngineMaxFaces || kHeader + faceSection + cacheSection + kDigest != length ||
      cacheSection < kCacheHeader + 408 * static_cast<std::int64_t>(r))
    return FaceStatus_DataRejected;
  std::int64_t arrayBytes = 0;
  for (std::int32_t i = 0; i < r; ++i) {
    BeautyFaceCacheRecord record;
    std::memcpy(static_cast<void *>(&record), cacheAt + kCacheHeader + 408 * i, sizeof record);
    if (record.hasArrays && record.arrayCount > 0) {
      // Limits one record to 1048576 values per array, so its 12 bytes per value stay far below
      // the 32-bit allocation size.
      if (record.arrayCount > (1 << 20))
        return FaceStatus_DataRejected;
      arrayBytes += 12 * static_cast<std::int64_t>(record.arrayCount);
    }
  }
  if (cacheSection != kCacheHeader + 408 * static_cast<std::int64_t>(r) + arrayBytes)
    return FaceStatus_DataRejected;

  // Usage bits are merged, so what this engine has already recorded is kept.
  engine->usageBits |= static_cast<std::uint32_t>(get32(buffer + 4));
  engine->library->usageBits |= static_cast<std::uint32_t>(get32(buffer + 8));
  FaceAllocator *allocator = engine->allocator;
  VTL_FACE *list = nullptr;
  if (q >= 1) {
    const std::uint32_t bytes = FaceEngine_ArraySize(q, sizeof(VTL_FACE));
    list = static_cast<VTL_FACE *>(Beauty_Alloc(allocator, bytes));
    if (!list)
      return FaceStatus_PassOutOfMemory;
    std::memcpy(static_cast<void *>(list), buffer + kHeader, bytes);
    bool present[FaceEngineMaxFaces] = {};
    // Flags are noted and the pointers cleared for the whole list first; a release halfway through
    // then meets only null or real blocks.
    for (std::int32_t i = 0; i < q; ++i) {
      present[i] = list[i].landmarks && list[i].keyPoints;
      list[i].landmarks = nullptr;
      list[i].keyPoints = nullptr;
    }
    const std::uint8_t *blocks = buffer + kHeader + bytes;
    for (std::int32_t i = 0; i < q; ++i) {
      if (!present[i])
        continue;
      // Saved because allocating the blocks resets the count.
      const std::int32_t landmarkCount = list[i].landmarkCount;
      if (!FaceEngine_AllocateBlocks(allocator, list[i])) {
        FaceEngine_ReleaseFaces(engine, list, q);
        return FaceStatus_PassOutOfMemory;
      }
      list[i].landmarkCount = landmarkCount;
      std::memcpy(static_cast<void *>(list[i].landmarks), blocks, FaceLandmarkArrayBytes);
      std::memcpy(static_cast<void *>(list[i].keyPoints), blocks + FaceLandmarkArrayBytes, FaceKeyPointBytes);
      blocks += kBlocks;
    }
    for (std::int32_t i = 0; i < q; ++i) {
      if (!present[i])
        list[i].landmarkCount = 0;
    }
  }
  if (r >= 1) {
    bool failed = false;
    BeautyFaceCacheRecord *cache = readCache(allocator, cacheAt + kCacheHeader, r, &failed);
    if (failed) {
      // The faces are complete at this point, so they are handed over despite the error status and
      // the caller has to release them. The engine keeps its old cache.
      if (list) {
        *faces = list;
        *count = q;
      }
      return FaceStatus_PassOutOfMemory;
    }
    // The old cache is freed only once the new one is fully built. A buffer without cache records
    // leaves the current cache in place.
    Beauty_FreeFaceCacheEntry(allocator, engine->library->cache, engine->library->cacheCount);
    engine->library->cache = cache;
    engine->library->cacheCount = r;
    engine->library->cacheValid = 1;
  }
  const std::int32_t stored = get32(buffer + 12);
  // A stored size of 0 means no known scale and leaves the coordinates alone. Stored 1000 read at
  // 500 gives ratio 0.5, so x 301 becomes 151.
  if (list && stored != 0 && stored != referenceSize) {
    const double ratio = static_cast<double>(referenceSize) / stored;
    for (std::int32_t i = 0; i < q; ++i) {
      VTL_FACE &f = list[i];
      f.x = rescale(f.x, ratio);
      f.y = rescale(f.y, ratio);
      f.width = rescale(f.width, ratio);
      f.height = rescale(f.height, ratio);
      for (VTL_POINT *p : {&f.eye1, &f.eye2, &f.mouth}) {
        p->x = rescale(p->x, ratio);
        p->y = rescale(p->y, ratio);
      }
      for (VTL_POINT *block : {f.landmarks, f.keyPoints}) {
        // Bounded by the landmark count, so a face with count 0 keeps its first landmark unscaled;
        // that slot then holds the class entry, not a position.
        for (std::int32_t k = 0; block && k < f.landmarkCount; ++k) {
          block[k].x = rescale(block[k].x, ratio);
          block[k].y = rescale(block[k].y, ratio);
        }
      }
    }
  }
  // With no faces in the buffer, both outputs stay as the caller set them.
  if (list) {
    *faces = list;
    *count = q;
  }
  return FaceStatus_Ok;
}
