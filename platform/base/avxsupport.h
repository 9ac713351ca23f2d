#pragma once

// Whether the processor and the operating system let the AVX build of the correction engine run:
// CPUID leaf 1 reports XSAVE, OSXSAVE and AVX, and XGETBV(0) shows that the operating system saves
// the SSE and AVX registers. The processor is asked once per process.
bool processorSupportsAvx();

// Makes processorSupportsAvx() answer false (tests of the plain engine build on an AVX machine);
// false returns to the processor's answer.
void forceNoAvx(bool force);
