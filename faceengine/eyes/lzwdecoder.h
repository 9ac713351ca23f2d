#pragma once

#include <cstdint>

#include "faceengine/kit/faceallocator.h"

// The LZW of the template store: codes most significant bit first, 256 resets the table, 257 ends the
// data, 258 is the first free code, and the code width starts at 9 bits and grows one code early, up
// to 16 bits.

// Decodes the bytes at data, whose 32-bit length stands in the four bytes before them. The result is a
// kit array from the allocator: its element size (1) and length stand in the eight bytes before the
// returned pointer, which Beauty_FreeKitArray gives back. Null for an empty input, a code beyond the
// table, a code wider than 16 bits, data that ends without the end code, or memory that runs out.
std::uint8_t *Beauty_LzwDecode(FaceAllocator *allocator, const std::uint8_t *data);

// The length of a kit array.
std::uint32_t Beauty_KitArrayLength(const std::uint8_t *array);

// Frees a kit array through its header; null is ignored.
void Beauty_FreeKitArray(FaceAllocator *allocator, std::uint8_t *array);
