#include "platform/colour/channellookups.h"

#include <algorithm>
#include <cstring>

LookupPath bestLookupPath() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const LookupPath best = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2")
               ? LookupPath::Avx512
               : LookupPath::Scalar;
  }();
  return best;
#else
  return LookupPath::Scalar;
#endif
}

std::unique_ptr<ChannelLookups> ChannelLookups::tryFor(cmsHTRANSFORM transform) {
  auto lookups = std::make_unique<ChannelLookups>();
  std::uint8_t grey[256 * 3], out[256 * 3];
  for (int v = 0; v < 256; ++v)
    grey[3 * v] = grey[3 * v + 1] = grey[3 * v + 2] = static_cast<std::uint8_t>(v);
  cmsDoTransform(transform, grey, out, 256);
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 3; ++k)
      lookups->m_lookup[k][v] = out[3 * v + k];
  // Cubes spread over the colours: profiles of other primaries mix the channels and leave hardly one
  // exact, and then the lookups would only add the checks.
  constexpr int kSampledCubes = 32;
  std::uint32_t state = 2463534242u;
  int exact = 0;
  for (int i = 0; i < kSampledCubes; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    exact += lookups->cubeExact(transform, static_cast<int>(state >> 17));
  }
  if (exact < kSampledCubes * 3 / 4)
    return nullptr;
  return lookups;
}

bool ChannelLookups::cubeExact(cmsHTRANSFORM transform, int cube) {
  const std::uint8_t state = m_cubes[cube].load(std::memory_order_relaxed);
  if (state != kCubeUnknown)
    return state == kCubeExact;
  // The cube's colours, and what the lookups give them.
  std::uint8_t colours[512 * 3], looked[512 * 3], out[512 * 3];
  const int b0 = (cube & 31) << 3, g0 = (cube >> 5 & 31) << 3, r0 = (cube >> 10) << 3;
  for (int i = 0; i < 512; ++i) {
    const int b = b0 + (i & 7), g = g0 + (i >> 3 & 7), r = r0 + (i >> 6);
    colours[3 * i] = static_cast<std::uint8_t>(b);
    colours[3 * i + 1] = static_cast<std::uint8_t>(g);
    colours[3 * i + 2] = static_cast<std::uint8_t>(r);
    looked[3 * i] = m_lookup[0][b];
    looked[3 * i + 1] = m_lookup[1][g];
    looked[3 * i + 2] = m_lookup[2][r];
  }
  cmsDoTransform(transform, colours, out, 512);
  const bool exact = std::memcmp(out, looked, sizeof out) == 0;
  // Threads that check one cube at once find the same.
  m_cubes[cube].store(exact ? kCubeExact : kCubeInexact, std::memory_order_relaxed);
  return exact;
}

void ChannelLookups::apply(cmsHTRANSFORM transform, std::uint8_t *pixels, int count, int step,
                           LookupPath path) {
  // Pixels of inexact cubes are gathered and go through the transform together.
  constexpr int kBatch = 256;
  std::uint8_t batch[kBatch * 3], converted[kBatch * 3];
  std::uint8_t *where[kBatch];
  int pending = 0;
  auto flush = [&] {
    cmsDoTransform(transform, batch, converted, static_cast<cmsUInt32Number>(pending));
    for (int i = 0; i < pending; ++i)
      std::copy_n(converted + 3 * i, 3, where[i]);
    pending = 0;
  };
  auto one = [&](std::uint8_t *p) {
    const int cube = cubeOf(p);
    const std::uint8_t state = m_cubes[cube].load(std::memory_order_relaxed);
    if (state == kCubeExact || (state == kCubeUnknown && cubeExact(transform, cube))) {
      p[0] = m_lookup[0][p[0]];
      p[1] = m_lookup[1][p[1]];
      p[2] = m_lookup[2][p[2]];
      return;
    }
    std::copy_n(p, 3, batch + 3 * pending);
    where[pending++] = p;
    if (pending == kBatch)
      flush();
  };
  auto at = [&](int x) { return pixels + static_cast<std::size_t>(x) * static_cast<std::size_t>(step); };
  int x = 0;
  if (path == LookupPath::Avx512 && bestLookupPath() == LookupPath::Avx512 && (step == 3 || step == 4)) {
    // The wide path writes the pixels of cubes known exact and names the others, which are done one by
    // one (checking the cubes not yet known) before the next piece.
    constexpr int kPiece = 1024;
    std::int32_t others[kPiece + 16];
    // The states are atomic bytes only so that threads may set them at once; the wide path reads them
    // as plain bytes, which is what they are on every processor it runs on.
    static_assert(sizeof(std::atomic<std::uint8_t>) == 1 && std::atomic<std::uint8_t>::is_always_lock_free);
    const auto *cubes = reinterpret_cast<const std::uint8_t *>(m_cubes.get());
    for (; count - x >= 16; x += kPiece) {
      const int piece = std::min(kPiece, count - x) & ~15;
      std::uint8_t *start = at(x);
      const int found = lookupKnownExactAvx512(m_lookup, cubes, start, piece, step, others);
      for (int i = 0; i < found; ++i)
        one(start + static_cast<std::size_t>(others[i]) * static_cast<std::size_t>(step));
      if (piece < kPiece) {
        x += piece;
        break;
      }
    }
  }
  for (; x < count; ++x)
    one(at(x));
  if (pending > 0)
    flush();
}
