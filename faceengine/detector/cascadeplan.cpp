#include "faceengine/detector/cascadeplan.h"

#include <cstring>

#include "faceengine/kit/faceallocator.h"

namespace {

static_assert(sizeof(CascadePlanFeature) == 64, "a placed record fills one cache line");

// A single run of 24-byte records: the layout the converted models have.
const BoxClassifier *runOf(const CascadeModel *model, std::int32_t *count) {
  const BoxClassifier *records = nullptr;
  *count = 0;
  for (std::int32_t s = 0; s < model->stageCount; ++s) {
    const CascadeStage &stage = model->stages[s];
    if (stage.recordCount == 0)
      continue;
    if (records || stage.recordSize != std::int32_t(sizeof(BoxClassifier)))
      return nullptr;
    records = static_cast<const BoxClassifier *>(stage.records);
    *count = stage.recordCount;
  }
  return *count > 0 && *count <= CascadePlanMaxRecords ? records : nullptr;
}

std::uint64_t geometryKey(const BoxClassifier &r) {
  return std::uint64_t(r.kind) | std::uint64_t(r.x) << 8 | std::uint64_t(r.y) << 16 |
         std::uint64_t(r.w) << 24 | std::uint64_t(r.h) << 32 | std::uint64_t(r.shift) << 40;
}

// For each record the latest earlier one of the same geometry, through an open-addressed table.
std::int16_t *buildLinks(FaceAllocator *allocator, const BoxClassifier *records, std::int32_t count) {
  std::uint32_t size = 1;
  while (size < std::uint32_t(count) * 2)
    size <<= 1;
  auto *links = static_cast<std::int16_t *>(Beauty_Alloc(allocator, std::uint32_t(count) * 2));
  auto *table = static_cast<std::int16_t *>(Beauty_Alloc(allocator, size * 2));
  if (!links || !table) {
    Beauty_Free(allocator, links);
    Beauty_Free(allocator, table);
    return nullptr;
  }
  std::memset(table, 0xFF, size * 2);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint64_t key = geometryKey(records[i]);
    std::uint32_t at = std::uint32_t((key * 0x9E3779B97F4A7C15ull) >> 40) & (size - 1);
    while (table[at] >= 0 && geometryKey(records[table[at]]) != key)
      at = (at + 1) & (size - 1);
    links[i] = table[at];
    table[at] = std::int16_t(i);
  }
  Beauty_Free(allocator, table);
  return links;
}

// The links of a record run, kept for the whole scan; null once the slots are taken or memory is short.
const std::int16_t *linksFor(CascadePlanCache *cache, FaceAllocator *allocator, const BoxClassifier *records,
                             std::int32_t count) {
  for (int i = 0; i < CascadePlanLinkSlots; ++i)
    if (cache->linkRecords[i] == records && cache->linkCounts[i] >= count)
      return cache->links[i];
  for (int i = 0; i < CascadePlanLinkSlots; ++i) {
    // A shorter run of the same records stays: plans may still read it.
    if (cache->linkRecords[i])
      continue;
    std::int16_t *links = buildLinks(allocator, records, count);
    if (!links)
      return nullptr;
    cache->links[i] = links;
    cache->linkRecords[i] = records;
    cache->linkCounts[i] = count;
    return links;
  }
  return nullptr;
}

int geometryOf(const EvaluatorSet *set) {
  const std::ptrdiff_t index = set - FaceDetector_EvaluatorSets;
  return index >= 0 && index < EvaluatorGeometryCount ? int(index) : -1;
}

// The corners of the record's weighted blocks with their summed weights, as element offsets.
bool place(const CascadePlan &plan, const BoxClassifier &record, std::int16_t link, CascadePlanFeature *out) {
  FeatureBlock blocks[FeatureMaxBlocks];
  const int n = FaceDetector_BoxBlocks(plan.geometry, plan.scale, plan.baseSize, &record, blocks);
  if (n == 0 || n > 4)
    return false;
  std::int32_t offsets[16];
  std::int32_t weights[16];
  int corners = 0;
  auto add = [&](int x, int y, std::int32_t w) {
    const std::int32_t offset = y * plan.stride + x;
    for (int k = 0; k < corners; ++k)
      if (offsets[k] == offset) {
        weights[k] += w;
        return;
      }
    offsets[corners] = offset;
    weights[corners++] = w;
  };
  for (int b = 0; b < n; ++b) {
    const FeatureBlock &k = blocks[b];
    add(k.x1, k.y1, k.weight);
    add(k.x0, k.y1, -k.weight);
    add(k.x1, k.y0, -k.weight);
    add(k.x0, k.y0, k.weight);
  }
  *out = CascadePlanFeature{};
  out->threshold = record.threshold;
  for (int k = 0; k < corners; ++k) {
    if (weights[k] == 0)
      continue;
    if (out->count == 9 || weights[k] < -128 || weights[k] > 127)
      return false;
    out->offsets[out->count] = offsets[k];
    out->weights[out->count++] = std::int8_t(weights[k]);
  }
  out->shift = std::uint8_t(record.shift & 31);
  out->link = link;
  out->table = record.responses;
  return true;
}

// Places the records up to at least `needed`, in runs of 128: most windows leave early, a few walk far.
bool placeUpTo(CascadePlan *plan, std::int32_t needed) {
  const std::int16_t *links = plan->links;
  std::int32_t end = plan->placed + 128;
  end = end > needed ? end : needed;
  end = end < plan->capacity ? end : plan->capacity;
  for (std::int32_t i = plan->placed; i < end; ++i) {
    const std::int16_t link = links ? links[i] : std::int16_t(-1);
    CascadePlanFeature &f = plan->features[i];
    if (link >= 0) {
      // The same geometry reads the same corners.
      f = plan->features[link];
      f.threshold = plan->records[i].threshold;
      f.table = plan->records[i].responses;
      f.link = link;
      continue;
    }
    if (!place(*plan, plan->records[i], link, &f)) {
      plan->unusable = 1;
      return false;
    }
  }
  plan->placed = end;
  return true;
}

} // namespace

CascadePlan *FaceDetector_FindPlan(CascadePlanCache **cachePointer, FaceAllocator *allocator,
                                   const WindowContext *context, const CascadeModel *model) {
  std::int32_t count = 0;
  const BoxClassifier *records = runOf(model, &count);
  const int geometry = geometryOf(context->evaluatorSet);
  if (!records || geometry < 0)
    return nullptr;
  CascadePlanCache *cache = *cachePointer;
  if (!cache) {
    cache = static_cast<CascadePlanCache *>(Beauty_Alloc(allocator, sizeof(CascadePlanCache)));
    if (!cache)
      return nullptr;
    std::memset(cache, 0, sizeof *cache);
    *cachePointer = cache;
  }
  for (CascadePlan &plan : cache->plans) {
    if (plan.records == records && plan.geometry == geometry && plan.scale == context->scale &&
        plan.stride == context->stride && plan.baseSize == context->baseSize) {
      if (plan.unusable)
        return nullptr;
      if (plan.capacity >= count)
        return &plan;
      // The longer variant of a cascade whose shorter one was placed first: the placed records stay.
      auto *grown = static_cast<CascadePlanFeature *>(
          Beauty_Alloc(allocator, std::uint32_t(count) * std::uint32_t(sizeof(CascadePlanFeature))));
      if (!grown)
        return nullptr;
      std::memcpy(grown, plan.features, std::size_t(plan.placed) * sizeof(CascadePlanFeature));
      Beauty_Free(allocator, plan.features);
      plan.features = grown;
      plan.capacity = count;
      const std::int16_t *longer = linksFor(cache, allocator, records, count);
      // Without links for the longer run the placed records must not keep theirs either.
      if (!longer)
        for (std::int32_t i = 0; i < plan.placed; ++i)
          plan.features[i].link = -1;
      plan.links = longer;
      cache->resumePlan = nullptr;
      return &plan;
    }
  }
  // A slot about to hold another plan must not be resumed.
  cache->resumePlan = nullptr;
  const std::int16_t *links = linksFor(cache, allocator, records, count);
  CascadePlan *slot = nullptr;
  for (CascadePlan &plan : cache->plans)
    if (!plan.features && !plan.unusable && !plan.records) {
      slot = &plan;
      break;
    }
  if (!slot) {
    slot = &cache->plans[cache->next];
    cache->next = (cache->next + 1) % CascadePlanSlots;
    Beauty_Free(allocator, slot->features);
  }
  *slot = CascadePlan{records, geometry, context->scale, context->baseSize, context->stride, count, 0,
                      0,       nullptr,  links};
  slot->features = static_cast<CascadePlanFeature *>(
      Beauty_Alloc(allocator, std::uint32_t(count) * std::uint32_t(sizeof(CascadePlanFeature))));
  if (!slot->features) {
    *slot = CascadePlan{};
    return nullptr;
  }
  return slot;
}

std::int32_t FaceDetector_WalkPlan(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                                   const CascadeModel *model) {
  std::int32_t count = 0;
  runOf(model, &count);
  const std::int32_t t = context->tolerance;
  std::int32_t strict = 0;
  std::int32_t misses = 0;
  if (t > 0) {
    strict = (model->strictSpan * 128 + 512) >> 10;
    misses = (t * strict) >> 7;
    const std::int32_t a = context->angle;
    const bool upright = a == 0 || a == 90 || a == 180 || a == -90;
    if (!(upright && context->baseSize > 21))
      misses = (misses + 1) >> 1;
  }
  const std::uint32_t *origin = context->integralOrigin;
  const std::uint32_t g = std::uint32_t(context->contrastNormaliser);
  const std::uint32_t area = std::uint32_t(context->areaNormaliser);
  std::uint16_t *bins = cache->bins;
  std::int32_t sum = 0;
  std::int32_t previous = 0;
  std::int32_t i = 0;
  // Variant 0 is a prefix of variant 1: a window that passed it goes on where it stopped.
  if (cache->resumePlan == plan && cache->resumeOrigin == origin &&
      cache->resumeNormaliser == context->contrastNormaliser &&
      cache->resumeArea == context->areaNormaliser && cache->resumeTolerance == t &&
      cache->resumeAngle == context->angle && cache->resumeIndex < count) {
    i = cache->resumeIndex;
    sum = cache->resumeSum;
    previous = cache->resumePrevious;
    misses = cache->resumeMisses;
  }
  cache->resumePlan = nullptr;
  for (; i < count; ++i) {
    if (i == plan->placed && !placeUpTo(plan, i + 1))
      return FaceDetector_EvaluateCascade(context, model);
    const CascadePlanFeature &f = plan->features[i];
    std::uint32_t bin;
    if (f.link >= 0) {
      bin = bins[f.link];
    } else {
      // Every feature reads nine corners (unused ones weigh 0), so the loop has no data-dependent end.
      auto at = [&](int k) { return std::uint32_t(std::int32_t(f.weights[k])) * origin[f.offsets[k]]; };
      // Summed as a tree: the corners do not wait for each other.
      const std::uint32_t s =
          ((at(0) + at(1)) + (at(2) + at(3))) + ((at(4) + at(5)) + (at(6) + at(7))) + at(8);
      std::int32_t v = std::int32_t(s * g) >> f.shift;
      v = std::int32_t(std::uint32_t(v) * area);
      v = v < -1048576 ? -1048576 : v > 1048575 ? 1048575 : v;
      bin = std::uint32_t(v + 1048576) >> 15;
    }
    bins[i] = std::uint16_t(bin);
    const std::int32_t response = f.table[bin];
    if (sum + response < f.threshold) {
      if (t <= 0 || i < strict || misses == 0)
        return -1;
      --misses;
      sum += f.threshold - previous;
    } else {
      sum += response;
    }
    previous = f.threshold;
  }
  cache->resumePlan = plan;
  cache->resumeOrigin = origin;
  cache->resumeNormaliser = context->contrastNormaliser;
  cache->resumeArea = context->areaNormaliser;
  cache->resumeTolerance = t;
  cache->resumeAngle = context->angle;
  cache->resumeIndex = count;
  cache->resumeSum = sum;
  cache->resumePrevious = previous;
  cache->resumeMisses = misses;
  return std::int32_t(
      ((std::uint32_t(sum) - std::uint32_t(model->finalThreshold)) * std::uint32_t(model->scoreScale)) >> 16);
}

void FaceDetector_ReleasePlans(CascadePlanCache **cachePointer, FaceAllocator *allocator) {
  CascadePlanCache *cache = *cachePointer;
  if (!cache)
    return;
  for (CascadePlan &plan : cache->plans)
    Beauty_Free(allocator, plan.features);
  for (std::int16_t *links : cache->links)
    Beauty_Free(allocator, links);
  Beauty_Free(allocator, cache);
  *cachePointer = nullptr;
}
