#pragma once

#include <cstdint>

// Makes OpenCV's eye cascade the detector's eye search for this process.
void FaceEyeCascade_Install();

// Raw eye windows (x, y, side) of OpenCV's eye cascade in a grey crop, at most capacity of them.
std::int32_t FaceEyeCascade_Search(const std::uint8_t *crop, std::int32_t width, std::int32_t height,
                                   std::int32_t *hits, std::int32_t capacity);
