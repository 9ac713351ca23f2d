#include "platform/looks/lutreader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Larger files cannot be look tables of at most 65 points per axis.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;
// The older layout reads lines into a 512-byte buffer; longer lines continue as further lines.
constexpr std::size_t kLegacyLineBytes = 511;

bool isSpace(char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

bool isBlank(std::string_view line) {
  for (char c : line) {
    if (!isSpace(c)) {
      return false;
    }
  }
  return true;
}

bool isComment(std::string_view line) {
  for (char c : line) {
    if (!isSpace(c)) {
      return c == '#';
    }
  }
  return false;
}

bool startsWith(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

// Reads count floats separated by white space; text after them is ignored.
bool readFloats(std::string_view text, int count, float *out) {
  std::string copy(text);
  const char *cursor = copy.c_str();
  for (int i = 0; i < count; ++i) {
    char *end = nullptr;
    errno = 0;
    const float value = std::strtof(cursor, &end);
    if (end == cursor) {
      return false;
    }
    out[i] = value;
    cursor = end;
  }
  return true;
}

// A data line's three output values. Infinities and NaN are refused: through the interpolation they
// would turn whole colour ranges black.
bool readEntry(std::string_view text, float *out) {
  float entry[3];
  if (!readFloats(text, 3, entry) || !std::isfinite(entry[0]) || !std::isfinite(entry[1]) ||
      !std::isfinite(entry[2])) {
    return false;
  }
  std::memcpy(out, entry, sizeof entry);
  return true;
}

long readInteger(std::string_view text) {
  std::string copy(text);
  return std::strtol(copy.c_str(), nullptr, 0);
}

bool validDomain(const float minimum[3], const float maximum[3]) {
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(minimum[i]) || !std::isfinite(maximum[i]) || !(maximum[i] > minimum[i])) {
      return false;
    }
  }
  return true;
}

// Sizes the grid and takes the input domain it covers.
void startGrid(LutTable &table, int size, const float minimum[3], const float maximum[3]) {
  table.resize(size);
  for (int i = 0; i < 3; ++i) {
    table.domainMin[i] = minimum[i];
    table.domainMax[i] = maximum[i];
  }
}

// Splits the text as a 512-byte line buffer would.
std::vector<std::string_view> legacyLines(const std::string &text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && end - pos < kLegacyLineBytes) {
      if (text[end++] == '\n') {
        break;
      }
    }
    lines.emplace_back(text.data() + pos, end - pos);
    pos = end;
  }
  return lines;
}

std::vector<std::string_view> plainLines(const std::string &text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.emplace_back(text.data() + pos, end - pos);
    pos = end + 1;
  }
  return lines;
}

std::string_view trimmed(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && isSpace(line[first])) {
    ++first;
  }
  std::size_t last = line.size();
  while (last > first && isSpace(line[last - 1])) {
    --last;
  }
  return line.substr(first, last - first);
}

// Reads a domain line ("DOMAIN_MIN r g b" or "DOMAIN_MAX r g b") into the table; false when malformed.
bool readDomainLine(std::string_view line, float minimum[3], float maximum[3]) {
  if (startsWith(line, "DOMAIN_MIN ")) {
    return readFloats(line.substr(11), 3, minimum);
  }
  if (startsWith(line, "DOMAIN_MAX ")) {
    return readFloats(line.substr(11), 3, maximum);
  }
  return false;
}

// The older layout: size line, one line passed over, a header that ends at the first blank or comment
// line, then the data; a later size line starts a new table.
std::uint32_t readLegacy(LutTable &table, const std::string &text) {
  const std::vector<std::string_view> lines = legacyLines(text);
  std::size_t at = 0;
  const std::size_t count = lines.size();
  while (true) {
    while (at < count && !startsWith(lines[at], "LUT_3D_SIZE ")) {
      ++at;
    }
    if (at >= count) {
      return kLutReadOk;
    }
    const long n = readInteger(lines[at].substr(12));
    ++at;
    if (n < 2 || n > LutTable::kMaxSize) {
      return kLutReadBadSize;
    }
    while (at < count && (isBlank(lines[at]) || isComment(lines[at]))) {
      ++at;
    }
    if (at >= count) {
      return kLutReadMalformed;
    }
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {1.0f, 1.0f, 1.0f};
    // The passed-over line is often the first domain line of a file with a title before its size line.
    readDomainLine(lines[at], minimum, maximum);
    ++at;
    while (true) {
      if (at >= count) {
        return kLutReadMalformed;
      }
      const std::string_view line = lines[at++];
      if (isBlank(line) || isComment(line)) {
        break;
      }
      if (startsWith(line, "DOMAIN_") && !readDomainLine(line, minimum, maximum)) {
        return kLutReadMalformed;
      }
    }
    if (!validDomain(minimum, maximum)) {
      return kLutReadMalformed;
    }
    const int size = static_cast<int>(n);
    startGrid(table, size, minimum, maximum);
    for (int b = 0; b < size; ++b) {
      for (int g = 0; g < size; ++g) {
        for (int r = 0; r < size; ++r) {
          while (at < count && (isBlank(lines[at]) || isComment(lines[at]))) {
            ++at;
          }
          if (at >= count || !readEntry(lines[at], table.entry(r, g, b))) {
            return kLutReadMalformed;
          }
          ++at;
        }
      }
    }
  }
}

bool isDataLine(std::string_view line) {
  const char c = line.front();
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// The standard layout: keyword lines in any order before the data, comments and blank lines anywhere,
// exactly size^3 data lines.
std::uint32_t readStandard(LutTable &table, const std::string &text) {
  long n = 0;
  float minimum[3] = {0.0f, 0.0f, 0.0f};
  float maximum[3] = {1.0f, 1.0f, 1.0f};
  std::vector<float> values;
  std::size_t expected = 0;
  for (std::string_view raw : plainLines(text)) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (isDataLine(line)) {
      if (n == 0 || values.size() >= expected * 3) {
        return kLutReadMalformed;
      }
      float entry[3];
      if (!readEntry(line, entry)) {
        return kLutReadMalformed;
      }
      values.insert(values.end(), entry, entry + 3);
      continue;
    }
    if (!values.empty()) {
      return kLutReadMalformed;
    }
    if (startsWith(line, "LUT_3D_SIZE")) {
      if (n != 0) {
        return kLutReadMalformed;
      }
      n = readInteger(line.substr(11));
      if (n < 2 || n > LutTable::kMaxSize) {
        return kLutReadBadSize;
      }
      expected = static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    } else if (startsWith(line, "LUT_1D_SIZE")) {
      return kLutReadMalformed;
    } else if (startsWith(line, "DOMAIN_")) {
      if (!readDomainLine(line, minimum, maximum)) {
        return kLutReadMalformed;
      }
    } else if (startsWith(line, "LUT_3D_INPUT_RANGE")) {
      float range[2];
      if (!readFloats(line.substr(18), 2, range)) {
        return kLutReadMalformed;
      }
      for (int i = 0; i < 3; ++i) {
        minimum[i] = range[0];
        maximum[i] = range[1];
      }
    }
    // Any other keyword (TITLE, vendor keywords) does not change the table.
  }
  if (n == 0 || values.size() != expected * 3 || !validDomain(minimum, maximum)) {
    return kLutReadMalformed;
  }
  const int size = static_cast<int>(n);
  startGrid(table, size, minimum, maximum);
  // Red varies fastest in the file; the grid keeps blue fastest.
  std::size_t index = 0;
  for (int b = 0; b < size; ++b) {
    for (int g = 0; g < size; ++g) {
      for (int r = 0; r < size; ++r) {
        float *e = table.entry(r, g, b);
        e[0] = values[index++];
        e[1] = values[index++];
        e[2] = values[index++];
      }
    }
  }
  return kLutReadOk;
}

} // namespace

std::uint32_t readCubeText(LutTable &table, const std::string &withMark) {
  // Editors on Windows often begin a UTF-8 file with a byte-order mark, which would hide a size line
  // that opens the file.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string text = startsWith(withMark, kByteOrderMark) ? withMark.substr(kByteOrderMark.size()) : withMark;
  // Files from older Mac software end their lines with a carriage return alone.
  if (text.find('\n') == std::string::npos)
    std::replace(text.begin(), text.end(), '\r', '\n');
  LutTable legacy;
  const std::uint32_t legacyResult = readLegacy(legacy, text);
  if (legacyResult == kLutReadOk && !legacy.isEmpty()) {
    table.size = legacy.size;
    table.grid = std::move(legacy.grid);
    std::memcpy(table.domainMin, legacy.domainMin, sizeof table.domainMin);
    std::memcpy(table.domainMax, legacy.domainMax, sizeof table.domainMax);
    return kLutReadOk;
  }
  LutTable standard;
  const std::uint32_t standardResult = readStandard(standard, text);
  if (standardResult == kLutReadOk) {
    table.size = standard.size;
    table.grid = std::move(standard.grid);
    std::memcpy(table.domainMin, standard.domainMin, sizeof table.domainMin);
    std::memcpy(table.domainMax, standard.domainMax, sizeof table.domainMax);
    return kLutReadOk;
  }
  if (legacyResult == kLutReadBadSize || standardResult == kLutReadBadSize) {
    return kLutReadBadSize;
  }
  return kLutReadMalformed;
}

std::uint32_t readCubeFile(LutTable &table, std::FILE *file) {
  if (file == nullptr) {
    return kLutReadMalformed;
  }
  std::string text;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > static_cast<std::size_t>(kMaxFileBytes)) {
      return kLutReadMalformed;
    }
  }
  if (std::ferror(file)) {
    return kLutReadMalformed;
  }
  return readCubeText(table, text);
}

std::uint32_t readLutFile(LutTable &table, const char *kind) {
  if (kind == nullptr || std::strcmp(kind, "cube") != 0) {
    return kLutReadMalformed;
  }
  std::FILE *file = std::fopen(table.path.c_str(), "rb");
  if (file == nullptr) {
    return kLutReadMalformed;
  }
  const std::uint32_t result = readCubeFile(table, file);
  std::fclose(file);
  if (result == kLutReadOk && table.isEmpty()) {
    return kLutReadMalformed;
  }
  return result;
}
