#pragma once

#include <string>

struct ImageDescriptor;

// The fingerprint of an image before any analysis: 32 zeros.
extern const char *const kEmptyFingerprint;

// A difference hash of the image's grey values on an 8 x 8 grid, written as eight hexadecimal
// digits of the width, eight of the height and the hash right-aligned in 16 characters padded with
// spaces. Images narrower or lower than 9 pixels hash to 0.
std::string imageFingerprint(const ImageDescriptor &image);

// Two fingerprints denote the same image when both are well formed, the sizes are equal and the
// hashes differ in fewer than 3 bits.
bool sameImageFingerprint(const std::string &first, const std::string &second);
