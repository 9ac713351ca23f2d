#pragma once

// Loops that do one element's arithmetic at a time give the same values in the compiler's vectors of any
// width (no multiply-add is fused), so functions made of them are built once per width and the widest the
// processor has runs.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define VTL_WIDEST_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VTL_WIDEST_VECTORS
#endif
