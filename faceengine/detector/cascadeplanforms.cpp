#include "faceengine/detector/cascadeplanforms.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "faceengine/kit/faceallocator.h"

namespace {

std::uint64_t geometryKey(const BoxClassifier &r) {
  return std::uint64_t(r.kind) | std::uint64_t(r.x) << 8 | std::uint64_t(r.y) << 16 |
         std::uint64_t(r.w) << 24 | std::uint64_t(r.h) << 32 | std::uint64_t(r.shift) << 40;
}

// The length of the run from i that undoes the n records before it, or 0: each record repeats the
// geometry of its counterpart there with a table that adds up with the counterpart's to one constant,
// takes entries of at least 0 and keeps the threshold of record i - 1, so that it never rejects.
std::int32_t undoingRun(const BoxClassifier *records, const std::vector<std::uint64_t> &keys,
                        const std::vector<std::int32_t> &nearest, std::int32_t count, std::int32_t i,
                        std::int32_t floor, std::int32_t *reset) {
  const std::int32_t j = nearest[std::size_t(i)];
  if (j < floor)
    return 0;
  const std::int32_t n = i - j;
  if (i + n > count || n > 0x7FFF)
    return 0;
  const std::int32_t limit = records[i - 1].threshold;
  // Geometries and thresholds first: they rule out most candidates before any table is read.
  for (std::int32_t m = 0; m < n; ++m)
    if (keys[std::size_t(i - n + m)] != keys[std::size_t(i + m)] || records[i + m].threshold > limit)
      return 0;
  std::int64_t total = 0;
  for (std::int32_t m = 0; m < n; ++m) {
    const std::int16_t *own = records[i - n + m].responses, *undo = records[i + m].responses;
    const std::int32_t k = own[0] + undo[0];
    for (int e = 0; e < 64; ++e)
      if (undo[e] < 0 || own[e] + undo[e] != k)
        return 0;
    total += k;
  }
  if (total > 0x3FFFFFFF)
    return 0;
  *reset = std::int32_t(total);
  return n;
}

// Whether the records [a, b) reject exactly when their sum from a stays below the last threshold:
// each threshold is the last one less what the records after it could still add, or the threshold
// before a when that is higher, and no table holds a negative entry.
bool isStage(const BoxClassifier *records, const std::vector<std::int32_t> &most,
             const std::vector<std::int32_t> &least, std::int32_t a, std::int32_t b) {
  const std::int32_t before = a > 0 ? records[a - 1].threshold : 0;
  const std::int64_t last = records[b - 1].threshold;
  std::int64_t reach = 0;
  for (std::int32_t i = b - 1; i >= a; --i) {
    if (least[std::size_t(i)] < 0)
      return false;
    if (records[i].threshold != std::max<std::int64_t>(before, last - reach))
      return false;
    reach += most[std::size_t(i)];
  }
  return true;
}

// The forms of a record run. Undoing runs are found first; every stage that one undoes is walked
// widest step first, so that both its failure and its success show after fewer records, with the
// thresholds of that order and the sums from which it passes; some such stages change places. Null
// when memory is short.
CascadePlanForm *buildForms(FaceAllocator *allocator, const BoxClassifier *records, std::int32_t count,
                            std::int32_t *reordered, std::int32_t *orderedEnd) {
  auto *forms = static_cast<CascadePlanForm *>(
      Beauty_Alloc(allocator, std::uint32_t(count) * std::uint32_t(sizeof(CascadePlanForm))));
  if (!forms)
    return nullptr;
  *reordered = 0;
  *orderedEnd = 0;
  std::vector<std::int32_t> most(std::size_t(count), 0), least(std::size_t(count), 0);
  std::vector<std::uint64_t> keys(std::size_t(count), 0);
  // For each record the nearest earlier one of the same geometry, or -1.
  std::vector<std::int32_t> nearest(std::size_t(count), -1);
  std::uint32_t size = 1;
  while (size < std::uint32_t(count) * 2)
    size <<= 1;
  std::vector<std::int32_t> latest(size, -1);
  for (std::int32_t i = 0; i < count; ++i) {
    CascadePlanForm &f = forms[i];
    f = CascadePlanForm{i, records[i].threshold, INT_MAX, 0, 0, 0, 0, 0, -1, 0};
    if (!FaceDetector_PlanStep(records[i].responses, &f)) {
      Beauty_Free(allocator, forms);
      return nullptr;
    }
    // A step's extremes are its two responses.
    most[std::size_t(i)] = std::max(f.low, f.high);
    least[std::size_t(i)] = std::min(f.low, f.high);
    const std::uint64_t key = keys[std::size_t(i)] = geometryKey(records[i]);
    std::uint32_t at = std::uint32_t((key * 0x9E3779B97F4A7C15ull) >> 40) & (size - 1);
    while (latest[at] >= 0 && keys[std::size_t(latest[at])] != key)
      at = (at + 1) & (size - 1);
    nearest[std::size_t(i)] = latest[at];
    latest[at] = i;
  }
  // A run is undone from the sum before its counterpart, which the walk keeps only for places it
  // walks: so no counterpart reaches back into an earlier undoing run.
  std::int32_t undoneEnd = 0;
  std::vector<std::int32_t> order;
  // Each undone stage from the cascade's start as its first place and length, or a length of 0 when
  // its records are no stage or it does not follow the one before.
  std::vector<std::pair<std::int32_t, std::int32_t>> stages;
  for (std::int32_t i = 0; i < count;) {
    std::int32_t reset = 0;
    const std::int32_t n = undoingRun(records, keys, nearest, count, i, undoneEnd, &reset);
    if (n == 0) {
      ++i;
      continue;
    }
    forms[i].run = std::int16_t(n);
    forms[i].reset = reset;
    for (std::int32_t m = 1; m < n; ++m)
      forms[i + m].undone = 1;
    const std::int32_t a = i - n;
    const bool whole = isStage(records, most, least, a, i);
    const bool follows =
        stages.empty() ? a == 0
                       : stages.back().second > 0 && stages.back().first + 2 * stages.back().second == a;
    stages.emplace_back(a, whole && follows ? n : 0);
    if (whole) {
      order.resize(std::size_t(n));
      for (std::int32_t m = 0; m < n; ++m)
        order[std::size_t(m)] = a + m;
      std::stable_sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
        return most[std::size_t(x)] - least[std::size_t(x)] > most[std::size_t(y)] - least[std::size_t(y)];
      });
      const std::int32_t before = a > 0 ? records[a - 1].threshold : 0;
      const std::int32_t last = records[i - 1].threshold;
      std::int64_t reach = 0, lowest = 0;
      for (std::int32_t m = n - 1; m >= 0; --m) {
        const std::int32_t r = order[std::size_t(m)];
        CascadePlanForm &f = forms[a + m];
        const std::int16_t run = f.run;
        const std::int32_t reset0 = f.reset;
        f = CascadePlanForm{r,
                            std::int32_t(std::max<std::int64_t>(before, last - reach)),
                            std::int32_t(last - lowest),
                            0,
                            reset0,
                            0,
                            0,
                            run,
                            -1,
                            0};
        FaceDetector_PlanStep(records[r].responses, &f);
        f.run = std::int16_t(-(n - m));
        reach += most[std::size_t(r)];
        lowest += least[std::size_t(r)];
      }
      *reordered = 1;
    }
    i += n;
    undoneEnd = i;
  }
  // A window passes only when every stage passes, and after an undone stage and its run the sum is
  // the one at the stage's start plus the run's reset, so undone stages may be walked in any order.
  // Measured on photos, of the windows that the first three stages leave, the later of the fourth
  // to seventh stages reject more for the records they take: those four are walked last first. A
  // moved stage's thresholds move by the resets of the stages now before it less those it followed.
  constexpr std::int32_t first = 3, last = 6;
  if (std::int32_t(stages.size()) > last && stages[last].second > 0) {
    const std::int32_t start = stages[first].first;
    const std::int32_t end = stages[last].first + 2 * stages[last].second;
    std::vector<CascadePlanForm> moved(forms + start, forms + end);
    // The sum at a stage's start before and after the move, less the sum at the first one's start.
    std::vector<std::int64_t> before(std::size_t(last + 1), 0);
    for (std::int32_t k = first + 1; k <= last; ++k)
      before[std::size_t(k)] =
          before[std::size_t(k - 1)] +
          forms[stages[std::size_t(k - 1)].first + stages[std::size_t(k - 1)].second].reset;
    std::int32_t to = start;
    std::int64_t after = 0;
    for (std::int32_t k = last; k >= first; --k) {
      const std::int32_t a = stages[std::size_t(k)].first, n = stages[std::size_t(k)].second;
      const std::int64_t shift = after - before[std::size_t(k)];
      for (std::int32_t m = 0; m < 2 * n; ++m) {
        CascadePlanForm f = moved[std::size_t(a - start + m)];
        f.threshold = std::int32_t(f.threshold + shift);
        if (f.accept != INT_MAX)
          f.accept = std::int32_t(f.accept + shift);
        forms[to + m] = f;
      }
      after += moved[std::size_t(a + n - start)].reset;
      to += 2 * n;
    }
    *orderedEnd = end;
  }
  // For each place the first place of the same geometry, whose corners it can copy.
  std::vector<std::int16_t> table(size, -1);
  for (std::int32_t k = 0; k < count; ++k) {
    const std::uint64_t key = keys[std::size_t(forms[k].record)];
    std::uint32_t at = std::uint32_t((key * 0x9E3779B97F4A7C15ull) >> 40) & (size - 1);
    while (table[at] >= 0 && keys[std::size_t(forms[table[at]].record)] != key)
      at = (at + 1) & (size - 1);
    forms[k].link = table[at];
    if (table[at] < 0)
      table[at] = std::int16_t(k);
  }
  return forms;
}

// The forms of the compiled-in models' runs, built once per process and kept to its end: every
// detection would otherwise build the same ones again. Null when memory is short.
const CascadePlanForm *sharedForms(const BoxClassifier *records, std::int32_t count, std::int32_t *reordered,
                                   std::int32_t *orderedEnd) {
  enum { Slots = 8 };
  struct Entry {
    const BoxClassifier *records;
    std::int32_t count, reordered, orderedEnd;
    const CascadePlanForm *forms;
  };
  static Entry entries[Slots];
  static std::mutex lock;
  const std::lock_guard<std::mutex> guard(lock);
  for (const Entry &e : entries)
    if (e.records == records && e.count >= count && count >= e.orderedEnd) {
      *reordered = e.reordered;
      *orderedEnd = e.orderedEnd;
      return e.forms;
    }
  for (Entry &e : entries) {
    if (e.records)
      continue;
    std::int32_t r = 0, end = 0;
    const CascadePlanForm *forms = buildForms(FaceAllocator_Builtin(), records, count, &r, &end);
    if (!forms)
      return nullptr;
    e = Entry{records, count, r, end, forms};
    *reordered = r;
    *orderedEnd = end;
    return forms;
  }
  return nullptr;
}

} // namespace

// A single run of 24-byte records: the layout the converted models have.
const BoxClassifier *FaceDetector_PlanRecordRun(const CascadeModel *model, std::int32_t *count) {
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

// The table as a step: low below bin e, high from it on; false when it is no step.
bool FaceDetector_PlanStep(const std::int16_t *table, CascadePlanForm *form) {
  int e = 1;
  while (e < 64 && table[e] == table[0])
    ++e;
  for (int b = e; b < 64; ++b)
    if (table[b] != table[e])
      return false;
  form->low = table[0];
  form->high = e < 64 ? table[e] : table[0];
  // Placed records keep the rise from low to high in 16 bits.
  if (form->high - form->low < INT16_MIN || form->high - form->low > INT16_MAX)
    return false;
  // Bin e starts at the clamped value e * 32768 - 1048576, strictly inside the clamp, so the
  // unclamped value compares the same way.
  form->edge = e < 64 ? e * 32768 - 1048576 : 0;
  return true;
}

// The longest run of the compiled-in models over the records, or 0 when they are none of theirs.
std::int32_t FaceDetector_LongestBuiltInRun(const BoxClassifier *records) {
  std::int32_t longest = 0;
  for (const CascadeModel *models :
       {FaceDetector_FrontalModels, FaceDetector_ProfileModels, FaceDetector_PreCheckModels})
    for (int v = 0; v < 2; ++v) {
      std::int32_t count = 0;
      if (FaceDetector_PlanRecordRun(&models[v], &count) == records)
        longest = std::max(longest, count);
    }
  return longest;
}

// The forms of a record run, kept for the whole scan (the compiled-in models' for the whole process);
// null once the slots are taken or memory is short.
const CascadePlanForm *FaceDetector_PlanForms(CascadePlanCache *cache, FaceAllocator *allocator,
                                              const BoxClassifier *records, std::int32_t count,
                                              std::int32_t *reordered, std::int32_t *orderedEnd) {
  *reordered = 0;
  *orderedEnd = 0;
  if (FaceDetector_LongestBuiltInRun(records) > 0)
    return sharedForms(records, count, reordered, orderedEnd);
  for (int i = 0; i < CascadePlanFormSlots; ++i)
    if (cache->formRecords[i] == records && cache->formCounts[i] >= count && count >= cache->orderedEnds[i]) {
      *reordered = cache->reordered[i];
      *orderedEnd = cache->orderedEnds[i];
      return cache->forms[i];
    }
  for (int i = 0; i < CascadePlanFormSlots; ++i) {
    // A shorter run of the same records stays: plans may still read it.
    if (cache->formRecords[i])
      continue;
    CascadePlanForm *forms =
        buildForms(allocator, records, count, &cache->reordered[i], &cache->orderedEnds[i]);
    if (!forms)
      return nullptr;
    cache->forms[i] = forms;
    cache->formRecords[i] = records;
    cache->formCounts[i] = count;
    *reordered = cache->reordered[i];
    *orderedEnd = cache->orderedEnds[i];
    return forms;
  }
  return nullptr;
}
