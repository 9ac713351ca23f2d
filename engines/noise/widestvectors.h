#pragma once

// Loops that do one element's arithmetic at a time give the same values in the compiler's vectors of any
// width (no multiply-add is fused), so functions made of them are built once per width and the widest the
// processor has runs.
// Under ThreadSanitizer they are built once: the choosing function runs while the program is still being
// relocated, before the sanitizer's runtime is set up, and its instrumented entry crashes there.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VTL_WIDEST_VECTORS_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VTL_WIDEST_VECTORS_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(VTL_WIDEST_VECTORS_THREAD_SANITIZER)
#define VTL_WIDEST_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VTL_WIDEST_VECTORS
#endif
