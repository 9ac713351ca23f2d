#include "faceengine/detector/cascadeplan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <smmintrin.h>
#define VTL_PLAN_SSE41 1
#endif

#include "faceengine/detector/cascadeplanforms.h"
#include "faceengine/kit/faceallocator.h"

namespace {

static_assert(sizeof(CascadePlanFeature) == 64, "a placed record fills one cache line");

// The weighted sum of a placed record's corners, modulo 2^32. With SSE2 the first eight corners are
// multiplied as 16-bit halves: the low halves offset by 32768 to be signed, the high halves' products
// only counting modulo 2^16. The offsets cancel because a box pattern's weights add up to 0, which
// placing makes sure of; the ninth corner takes its share of them.
inline std::uint32_t cornerSum(const CascadePlanFeature &f, const std::uint32_t *origin) {
#if defined(__SSE2__)
  auto value = [&](int k) { return _mm_cvtsi32_si128(int(origin[f.offsets[k]])); };
  const __m128i a0 =
      _mm_unpacklo_epi64(_mm_unpacklo_epi32(value(0), value(1)), _mm_unpacklo_epi32(value(2), value(3)));
  const __m128i a1 =
      _mm_unpacklo_epi64(_mm_unpacklo_epi32(value(4), value(5)), _mm_unpacklo_epi32(value(6), value(7)));
  const __m128i bias = _mm_set1_epi32(0x8000);
  const __m128i x0 = _mm_xor_si128(a0, bias), x1 = _mm_xor_si128(a1, bias);
  __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(f.weights));
  w = _mm_srai_epi16(_mm_unpacklo_epi8(w, w), 8);
  const __m128i zero = _mm_setzero_si128();
  const __m128i low0 = _mm_unpacklo_epi16(w, zero), low1 = _mm_unpackhi_epi16(w, zero);
  const __m128i p = _mm_add_epi32(_mm_madd_epi16(x0, low0), _mm_madd_epi16(x1, low1));
  const __m128i q = _mm_add_epi32(_mm_madd_epi16(x0, _mm_slli_epi32(low0, 16)),
                                  _mm_madd_epi16(x1, _mm_slli_epi32(low1, 16)));
  __m128i r = _mm_add_epi32(p, _mm_slli_epi32(q, 16));
  r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0x4E));
  r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0xB1));
  return std::uint32_t(_mm_cvtsi128_si32(r)) +
         std::uint32_t(std::int32_t(f.weights[8])) * (origin[f.offsets[8]] - 0x8000u);
#else
  auto at = [&](int k) { return std::uint32_t(std::int32_t(f.weights[k])) * origin[f.offsets[k]]; };
  return ((at(0) + at(1)) + (at(2) + at(3))) + ((at(4) + at(5)) + (at(6) + at(7))) + at(8);
#endif
}

struct NarrowSum {
  static std::uint32_t of(const CascadePlanFeature &f, const std::uint32_t *origin) {
    return cornerSum(f, origin);
  }
};

#if defined(VTL_PLAN_SSE41)
// The same sum where SSE4.1 is there: whole 32-bit products, the corners inserted from memory.
struct WideSum {
  __attribute__((target("sse4.1"))) static std::uint32_t of(const CascadePlanFeature &f,
                                                            const std::uint32_t *origin) {
    const std::int32_t *k = f.offsets;
    __m128i a0 = _mm_cvtsi32_si128(int(origin[k[0]]));
    a0 = _mm_insert_epi32(a0, int(origin[k[1]]), 1);
    a0 = _mm_insert_epi32(a0, int(origin[k[2]]), 2);
    a0 = _mm_insert_epi32(a0, int(origin[k[3]]), 3);
    __m128i a1 = _mm_cvtsi32_si128(int(origin[k[4]]));
    a1 = _mm_insert_epi32(a1, int(origin[k[5]]), 1);
    a1 = _mm_insert_epi32(a1, int(origin[k[6]]), 2);
    a1 = _mm_insert_epi32(a1, int(origin[k[7]]), 3);
    std::int32_t first, second;
    std::memcpy(&first, f.weights, 4);
    std::memcpy(&second, f.weights + 4, 4);
    const __m128i w0 = _mm_cvtepi8_epi32(_mm_cvtsi32_si128(first));
    const __m128i w1 = _mm_cvtepi8_epi32(_mm_cvtsi32_si128(second));
    __m128i r = _mm_add_epi32(_mm_mullo_epi32(a0, w0), _mm_mullo_epi32(a1, w1));
    r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0x4E));
    r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0xB1));
    return std::uint32_t(_mm_cvtsi128_si32(r)) + std::uint32_t(std::int32_t(f.weights[8])) * origin[k[8]];
  }
};
#endif

int recentIndex(int geometry, const CascadeModel *model) {
  const std::uintptr_t m = reinterpret_cast<std::uintptr_t>(model) / sizeof(CascadeModel);
  return int((std::uintptr_t(geometry) * 4 + m) % CascadePlanRecentSlots);
}

int geometryOf(const EvaluatorSet *set) {
  const std::ptrdiff_t index = set - FaceDetector_EvaluatorSets;
  return index >= 0 && index < EvaluatorGeometryCount ? int(index) : -1;
}

void takeForm(const CascadePlanForm &form, CascadePlanFeature *out) {
  out->threshold = form.threshold;
  out->accept = form.accept;
  out->edge = form.edge;
  out->low = form.low;
  out->rise = std::int16_t(form.high - form.low);
  out->run = form.run;
}

// The corners of the record's weighted blocks with their summed weights, as element offsets. The
// first record of a kind merges its corners by position and leaves the plan the recipe that the
// kind's later records follow.
bool place(CascadePlan &plan, const BoxClassifier &record, const CascadePlanForm &form,
           CascadePlanFeature *out) {
  FeatureBlock blocks[FeatureMaxBlocks];
  const int n = FaceDetector_BoxBlocks(plan.geometry, plan.scale, plan.baseSize, &record, blocks);
  if (n == 0 || n > 4)
    return false;
  std::int32_t offsets[16];
  std::int32_t weights[16];
  const int corners = 4 * n;
  for (int b = 0; b < n; ++b) {
    const FeatureBlock &k = blocks[b];
    auto at = [&](int x, int y) { return y * plan.stride + x; };
    offsets[4 * b] = at(k.x1, k.y1);
    offsets[4 * b + 1] = at(k.x0, k.y1);
    offsets[4 * b + 2] = at(k.x1, k.y0);
    offsets[4 * b + 3] = at(k.x0, k.y0);
    weights[4 * b] = weights[4 * b + 3] = k.weight;
    weights[4 * b + 1] = weights[4 * b + 2] = -k.weight;
  }
  // Blocks with a size put distinct corners at distinct places, so their kind always merges alike.
  const int kind = record.kind - BoxEdgeH;
  CascadePlanRecipe *recipe =
      kind >= 0 && kind < 8 && blocks[0].x1 > blocks[0].x0 && blocks[0].y1 > blocks[0].y0
          ? &plan.recipes[kind]
          : nullptr;
  if (recipe && recipe->state < 0)
    return false;
  *out = CascadePlanFeature{};
  out->shift = std::uint8_t(record.shift & 31);
  if (recipe && recipe->state > 0 && recipe->corners == corners) {
    for (int r = 0; r < corners; ++r)
      if (recipe->places[r] >= 0)
        out->offsets[recipe->places[r]] = offsets[r];
    std::memcpy(out->weights, recipe->weights, sizeof out->weights);
    takeForm(form, out);
    return true;
  }
  // Merged by position: the first corner at a place takes the weights of the later ones there.
  std::int32_t placeOffsets[16];
  std::int32_t placeWeights[16];
  int mergedAt[16];
  int places = 0;
  for (int r = 0; r < corners; ++r) {
    int k = 0;
    while (k < places && placeOffsets[k] != offsets[r])
      ++k;
    if (k == places) {
      placeOffsets[places] = offsets[r];
      placeWeights[places++] = 0;
    }
    placeWeights[k] += weights[r];
    mergedAt[r] = k;
  }
  int slotOf[16];
  for (int &slot : slotOf)
    slot = -1;
  int count = 0;
  std::int32_t total = 0;
  bool fits = true;
  for (int k = 0; k < places; ++k) {
    total += placeWeights[k];
    if (placeWeights[k] == 0)
      continue;
    if (count == 9 || placeWeights[k] < -128 || placeWeights[k] > 127) {
      fits = false;
      break;
    }
    slotOf[k] = count;
    out->offsets[count] = placeOffsets[k];
    out->weights[count++] = std::int8_t(placeWeights[k]);
  }
  // The corner sum relies on weights that cancel, as every box's do.
  fits = fits && total == 0;
  if (recipe) {
    recipe->state = fits ? 1 : -1;
    recipe->corners = std::int8_t(corners);
    for (int r = 0; r < corners; ++r)
      recipe->places[r] = std::int8_t(slotOf[mergedAt[r]]);
    std::memcpy(recipe->weights, out->weights, sizeof recipe->weights);
  }
  if (!fits)
    return false;
  takeForm(form, out);
  return true;
}

// Places the records up to at least `needed`, in runs of 128: most windows leave early, a few walk far.
bool placeUpTo(CascadePlan *plan, std::int32_t needed) {
  const CascadePlanForm *forms = plan->forms;
  std::int32_t end = plan->placed + 128;
  end = end > needed ? end : needed;
  end = end < plan->capacity ? end : plan->capacity;
  for (std::int32_t i = plan->placed; i < end; ++i) {
    CascadePlanFeature &f = plan->features[i];
    CascadePlanForm own{i, plan->records[i].threshold, INT_MAX, 0, 0, 0, 0, 0, -1, 0};
    if (!forms && !FaceDetector_PlanStep(plan->records[i].responses, &own)) {
      plan->unusable = 1;
      return false;
    }
    const CascadePlanForm &form = forms ? forms[i] : own;
    if (form.undone && plan->reordered) {
      // Walks of a reordered plan jump over the whole undoing run.
      f = CascadePlanFeature{};
      takeForm(form, &f);
      continue;
    }
    if (form.link >= 0) {
      // The same geometry reads the same corners.
      f = plan->features[form.link];
      takeForm(form, &f);
      continue;
    }
    if (!place(*plan, plan->records[form.record], form, &f)) {
      plan->unusable = 1;
      return false;
    }
  }
  plan->placed = end;
  return true;
}

CascadePlan *findPlan(CascadePlanCache **cachePointer, FaceAllocator *allocator, const WindowContext *context,
                      const CascadeModel *model);
std::int32_t walkPlanTolerant(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                              const CascadeModel *model, std::int32_t count);
std::int32_t walkPlanNarrow(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                            const CascadeModel *model, std::int32_t count);
#if defined(VTL_PLAN_SSE41)
std::int32_t walkPlanWide(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                          const CascadeModel *model, std::int32_t count);
#endif

} // namespace

CascadePlan *FaceDetector_FindPlan(CascadePlanCache **cachePointer, FaceAllocator *allocator,
                                   const WindowContext *context, const CascadeModel *model) {
  const int geometry = geometryOf(context->evaluatorSet);
  if (geometry < 0)
    return nullptr;
  if (CascadePlanCache *cache = *cachePointer) {
    // The slot may hold another plan by now: the plan's own key decides, as in the full search.
    const CascadePlanCache::Recent &r = cache->recent[recentIndex(geometry, model)];
    const CascadePlan *p = r.plan;
    if (p && r.model == model && p->records == r.records && p->geometry == geometry &&
        p->scale == context->scale && p->stride == context->stride && p->baseSize == context->baseSize &&
        !p->unusable && p->capacity >= r.count && r.count >= p->orderedEnd)
      return r.plan;
  }
  CascadePlan *found = findPlan(cachePointer, allocator, context, model);
  if (CascadePlanCache *cache = *cachePointer) {
    std::int32_t count = 0;
    const BoxClassifier *records = FaceDetector_PlanRecordRun(model, &count);
    cache->recent[recentIndex(geometry, model)] = CascadePlanCache::Recent{found, model, records, count};
  }
  return found;
}

namespace {
std::atomic<bool> wideAllowed{true};
} // namespace

void FaceDetector_AllowWidePlanWalks(bool allowed) {
  wideAllowed.store(allowed, std::memory_order_relaxed);
}

std::int32_t FaceDetector_WalkPlan(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                                   const CascadeModel *model) {
  std::int32_t count = 0;
  const CascadePlanCache::Recent &r = cache->recent[recentIndex(plan->geometry, model)];
  if (r.plan == plan && r.model == model)
    count = r.count;
  else
    FaceDetector_PlanRecordRun(model, &count);
  // Strict walks, the usual kind, keep no miss state.
  if (context->tolerance > 0)
    return walkPlanTolerant(cache, plan, context, model, count);
#if defined(VTL_PLAN_SSE41)
  static const bool wide = __builtin_cpu_supports("sse4.1");
  if (wide && wideAllowed.load(std::memory_order_relaxed))
    return walkPlanWide(cache, plan, context, model, count);
#endif
  return walkPlanNarrow(cache, plan, context, model, count);
}

namespace {

CascadePlan *findPlan(CascadePlanCache **cachePointer, FaceAllocator *allocator, const WindowContext *context,
                      const CascadeModel *model) {
  std::int32_t count = 0;
  const BoxClassifier *records = FaceDetector_PlanRecordRun(model, &count);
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
      // A shorter run that ends inside the stages moved in the plan's forms has no plan.
      if (count < plan.orderedEnd)
        return nullptr;
      if (plan.capacity >= count)
        return &plan;
      // The longer variant of a cascade whose shorter one was placed first keeps the placed records
      // when the longer run's forms put them at the same places.
      std::int32_t reordered = 0, orderedEnd = 0;
      const CascadePlanForm *forms =
          FaceDetector_PlanForms(cache, allocator, records, count, &reordered, &orderedEnd);
      auto *grown = static_cast<CascadePlanFeature *>(
          Beauty_Alloc(allocator, std::uint32_t(count) * std::uint32_t(sizeof(CascadePlanFeature))));
      if (!grown)
        return nullptr;
      const bool keep = forms && forms == plan.forms;
      if (keep)
        std::memcpy(grown, plan.features, std::size_t(plan.placed) * sizeof(CascadePlanFeature));
      Beauty_Free(allocator, plan.features);
      plan.features = grown;
      plan.capacity = count;
      plan.placed = keep ? plan.placed : 0;
      plan.forms = forms;
      plan.reordered = reordered;
      plan.orderedEnd = orderedEnd;
      cache->resumePlan = nullptr;
      cache->rejectCount = 0;
      return &plan;
    }
  }
  // A slot about to hold another plan must not be resumed.
  cache->resumePlan = nullptr;
  cache->rejectCount = 0;
  // A compiled-in short variant gets the room and forms of its long one, which follows it on the
  // windows that pass.
  const std::int32_t capacity = std::max(count, FaceDetector_LongestBuiltInRun(records));
  std::int32_t reordered = 0, orderedEnd = 0;
  const CascadePlanForm *forms =
      FaceDetector_PlanForms(cache, allocator, records, capacity, &reordered, &orderedEnd);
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
  *slot = CascadePlan{records, geometry, context->scale, context->baseSize, context->stride, capacity, 0,
                      0,       nullptr,  forms,          reordered,         orderedEnd,      {}};
  slot->features = static_cast<CascadePlanFeature *>(
      Beauty_Alloc(allocator, std::uint32_t(capacity) * std::uint32_t(sizeof(CascadePlanFeature))));
  if (!slot->features) {
    *slot = CascadePlan{};
    return nullptr;
  }
  return slot;
}

// Inlined into each walk of its own instruction set.
template <bool Tolerant, typename Sum>
inline __attribute__((always_inline)) std::int32_t
walkPlan(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context, const CascadeModel *model,
         const std::int32_t count) {
  const std::int32_t t = context->tolerance;
  std::int32_t strict = 0;
  std::int32_t misses = 0;
  if (Tolerant) {
    strict = (model->strictSpan * 128 + 512) >> 10;
    misses = (t * strict) >> 7;
    const std::int32_t a = context->angle;
    const bool upright = a == 0 || a == 90 || a == 180 || a == -90;
    if (!(upright && context->baseSize > 21))
      misses = (misses + 1) >> 1;
  }
  // A miss changes a reordered stage's sum in another way than in the cascade's order.
  const bool missable = Tolerant && misses > 0 && strict < count;
  if (missable && plan->reordered)
    return FaceDetector_EvaluateCascade(context, model);
  const std::uint32_t *origin = context->integralOrigin;
  const std::uint32_t g = std::uint32_t(context->contrastNormaliser);
  const std::uint32_t area = std::uint32_t(context->areaNormaliser);
  const CascadePlanForm *forms = plan->forms;
  std::int32_t *sums = cache->sums;
  std::int32_t sum = 0;
  std::int32_t previous = 0;
  // The last place whose miss replaced its response: runs up to it cannot be undone at once.
  std::int32_t missAt = -1;
  std::int32_t i = 0;
  // The rejections are kept while walks stay on one window.
  if (cache->rejectOrigin != origin || cache->rejectNormaliser != context->contrastNormaliser ||
      cache->rejectArea != context->areaNormaliser) {
    cache->rejectOrigin = origin;
    cache->rejectNormaliser = context->contrastNormaliser;
    cache->rejectArea = context->areaNormaliser;
    cache->rejectCount = 0;
  } else if (!Tolerant) {
    for (std::int32_t k = 0; k < cache->rejectCount; ++k) {
      const CascadePlanCache::Rejection &r = cache->rejections[k];
      if (r.plan == plan && r.angle == context->angle && r.index < count) {
        cache->resumePlan = nullptr;
        return -1;
      }
    }
  }
  // The profile and small kinds' variant 0 is a prefix of variant 1: a window that passed it goes on
  // where it stopped.
  if (cache->resumePlan == plan && cache->resumeOrigin == origin &&
      cache->resumeNormaliser == context->contrastNormaliser &&
      cache->resumeArea == context->areaNormaliser && cache->resumeTolerance == t &&
      cache->resumeAngle == context->angle && cache->resumeIndex < count &&
      !(plan->reordered && forms && forms[cache->resumeIndex].undone)) {
    i = cache->resumeIndex;
    sum = cache->resumeSum;
    previous = cache->resumePrevious;
    misses = cache->resumeMisses;
    missAt = cache->resumeMissAt;
  }
  cache->resumePlan = nullptr;
  const CascadePlanFeature *features = plan->features;
  std::int32_t placed = plan->placed;
  while (i < count) {
    if (i >= placed) {
      if (!placeUpTo(plan, i + 1))
        return FaceDetector_EvaluateCascade(context, model);
      placed = plan->placed;
    }
    const CascadePlanFeature &f = features[i];
    // Walks outrun the hardware's fetching of the next records.
    __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(&f) + 3 * sizeof f));
    if (f.run > 0) {
      if (i + f.run <= count && missAt < i - f.run) {
        // The run gives back what the run before it added; none of its records can reject.
        const std::int32_t n = f.run;
        sum = sums[i - n] + forms[i].reset;
        if (Tolerant)
          previous = forms[i + n - 1].threshold;
        i += n;
        continue;
      }
      // A reordered plan holds no corners for the rest of the run.
      if (plan->reordered)
        return FaceDetector_EvaluateCascade(context, model);
    }
    // Every feature reads nine corners (unused ones weigh 0), so the loop has no data-dependent end.
    const std::uint32_t s = Sum::of(f, origin);
    std::int32_t v = std::int32_t(s * g) >> f.shift;
    v = std::int32_t(std::uint32_t(v) * area);
    // Chosen by a mask rather than a branch: which side of the edge a window falls is a coin toss.
    const std::int32_t above = -std::int32_t(v >= f.edge);
    const std::int32_t response = f.low + (f.rise & above);
    const std::int32_t threshold = f.threshold;
    sums[i] = sum;
    if (sum + response < threshold) {
      if (!Tolerant) {
        if (cache->rejectCount < CascadePlanRejectionSlots)
          cache->rejections[cache->rejectCount++] = CascadePlanCache::Rejection{plan, context->angle, i};
        return -1;
      }
      if (i < strict || misses == 0)
        return -1;
      --misses;
      missAt = i;
      sum += threshold - previous;
    } else {
      sum += response;
      if (sum >= f.accept) {
        // The stage passes whatever its other records give; its undoing run follows at once.
        const std::int32_t end = i - f.run;
        const std::int32_t n = forms[end].run;
        if (n > 0 && end + n <= count) {
          sum = sums[end - n] + forms[end].reset;
          if (Tolerant)
            previous = forms[end + n - 1].threshold;
          i = end + n;
          continue;
        }
      }
    }
    if (Tolerant)
      previous = threshold;
    ++i;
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
  cache->resumeMissAt = missAt;
  return std::int32_t(
      ((std::uint32_t(sum) - std::uint32_t(model->finalThreshold)) * std::uint32_t(model->scoreScale)) >> 16);
}

std::int32_t walkPlanTolerant(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                              const CascadeModel *model, std::int32_t count) {
  return walkPlan<true, NarrowSum>(cache, plan, context, model, count);
}

std::int32_t walkPlanNarrow(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                            const CascadeModel *model, std::int32_t count) {
  return walkPlan<false, NarrowSum>(cache, plan, context, model, count);
}

#if defined(VTL_PLAN_SSE41)
__attribute__((target("sse4.1"))) std::int32_t walkPlanWide(CascadePlanCache *cache, CascadePlan *plan,
                                                            const WindowContext *context,
                                                            const CascadeModel *model, std::int32_t count) {
  return walkPlan<false, WideSum>(cache, plan, context, model, count);
}
#endif

} // namespace

void FaceDetector_ReleasePlans(CascadePlanCache **cachePointer, FaceAllocator *allocator) {
  CascadePlanCache *cache = *cachePointer;
  if (!cache)
    return;
  for (CascadePlan &plan : cache->plans)
    Beauty_Free(allocator, plan.features);
  for (CascadePlanForm *forms : cache->forms)
    Beauty_Free(allocator, forms);
  Beauty_Free(allocator, cache);
  *cachePointer = nullptr;
}
