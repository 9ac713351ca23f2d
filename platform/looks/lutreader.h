#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/looks/luttable.h"

// Result codes of the look readers.
constexpr std::uint32_t kLutReadOk = 0;
// A file that cannot be opened, is malformed or has no size line.
constexpr std::uint32_t kLutReadMalformed = 0xBEBBB1B7u;
// A size line outside 2..LutTable::kMaxSize.
constexpr std::uint32_t kLutReadBadSize = 22;

// Reads the file at table.path; kind must be "cube". A read that leaves no table gives kLutReadMalformed.
std::uint32_t readLutFile(LutTable &table, const char *kind);
// Reads a ".cube" file: the standard layout (TITLE, LUT_3D_SIZE, DOMAIN_MIN/MAX, comments, data right
// after the keywords) and the older layout whose header ends at a blank or comment line.
std::uint32_t readCubeFile(LutTable &table, std::FILE *file);
// The same over text already in memory.
std::uint32_t readCubeText(LutTable &table, const std::string &text);
