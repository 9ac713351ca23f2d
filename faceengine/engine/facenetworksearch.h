#pragma once

#include <cstdint>

struct FaceAllocator;

// The detector's face model for faces its cascades leave out: the tiny face detector network over the
// working image brought to the network's side (a dark picture brightened first), upright and, when
// nothing stands upright, turned a quarter either way; its boxes (score in thousandths, roll) in
// working-image pixels.
// Of type FaceDetectorFaceSearch; -3 when the scratch memory cannot be had, -1 when the network fails.
std::int32_t FaceEngine_NetworkFaceSearch(FaceAllocator *allocator, const std::uint8_t *working,
                                          std::int32_t width, std::int32_t height, std::int32_t *boxes,
                                          std::int32_t capacity);
