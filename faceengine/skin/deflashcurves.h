#pragma once

#include <cstdint>

// The low-pass curves of the shine correction: the strong and the mild luma curve compress the upper
// range; the mild and the strong Cr curve push values away from 128.
extern const std::uint8_t Beauty_ShineStrongLuma[256];
extern const std::uint8_t Beauty_ShineMildLuma[256];
extern const std::uint8_t Beauty_ShineMildCr[256];
extern const std::uint8_t Beauty_ShineStrongCr[256];
