#pragma once

#include <cstdint>

struct FaceDetector;

// Integral (and, when squared is given, squared integral) of a byte plane over a rectangle, each pixel
// first mapped through curve when one is given; each row's running sum of squares is shifted right by
// shift before it is added. Element (x, y) covers the rectangle's pixels up to x and y inclusive.
void FaceDetector_BuildIntegralImages(std::int32_t sourceStride, const std::uint8_t *source,
                                      std::int32_t integralStride, std::uint32_t *integral,
                                      std::uint32_t *squared, std::int32_t shift, const std::uint8_t *curve,
                                      std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height);

// Prepares the detector's integrals, skin integral and skin ratios for a scan of the region; 0 when
// the region is not inside the working image.
std::int32_t FaceDetector_PrepareScanRegion(FaceDetector *detector, std::int32_t x, std::int32_t y,
                                            std::int32_t width, std::int32_t height, std::int32_t frame);

// The smallest shift that keeps the squared integral of an area inside 32 bits (0..11).
std::int32_t FaceDetector_SquareShift(std::uint32_t area);
