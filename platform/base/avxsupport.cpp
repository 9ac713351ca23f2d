#include "platform/base/avxsupport.h"

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

std::atomic<bool> g_forceNoAvx{false};

#if defined(__x86_64__) || defined(__i386__)
std::uint64_t readXcr0() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // xgetbv spelled as bytes so that no -mxsave is needed for this one file.
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool askProcessor() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
    return false;
  }
  const unsigned xsave = 1u << 26;
  const unsigned osxsave = 1u << 27;
  const unsigned avx = 1u << 28;
  const unsigned needed = xsave | osxsave | avx;
  if ((ecx & needed) != needed) {
    return false;
  }
  // XGETBV is only defined once OSXSAVE is known to be set.
  const std::uint64_t sseAndAvxState = 0x6;
  return (readXcr0() & sseAndAvxState) == sseAndAvxState;
}
#else
bool askProcessor() {
  return false;
}
#endif

} // namespace

bool processorSupportsAvx() {
  if (g_forceNoAvx.load()) {
    return false;
  }
  static const bool supported = askProcessor();
  return supported;
}

void forceNoAvx(bool force) {
  g_forceNoAvx.store(force);
}
