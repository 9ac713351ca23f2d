/*
 * Asks an x86-64 processor once whether it has both AVX2 and FMA; other builds answer false.
 */
#include "faceengine/network/widepath.h"

bool Network_WidePathAvailable() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return available;
#else
  return false;
#endif
}
