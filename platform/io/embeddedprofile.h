#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/colour/colourprofile.h"

// The ICC profile embedded in a JPEG (all "ICC_PROFILE" APP2 segments joined by sequence number; an
// incomplete or inconsistent set is no profile) or a TIFF (tag 34675 of the first directory).
// Returns the index of the block that held the profile (JPEG: the marker index of the first ICC
// segment; TIFF: 0), or -1 when there is none.
int extractIccProfile(const std::string &pathUtf8, ProfileBytes &profile, bool &isJpeg, bool &isTiff);
// Joins the payloads of APP2 markers (each starting after the marker length, i.e. with "ICC_PROFILE\0").
// Non-ICC payloads are ignored. False, with the profile empty, when the set is incomplete or inconsistent.
bool joinIccSegments(const std::vector<std::vector<std::uint8_t>> &app2Payloads, ProfileBytes &profile);
