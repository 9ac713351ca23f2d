// Feeds arbitrary text to the ".cube" reader: every input ends in a table or a result code, and a table
// that was read holds finite values only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/looks/lutreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  LutTable table;
  const std::string text(reinterpret_cast<const char *>(data), size);
  if (readCubeText(table, text) != kLutReadOk || table.isEmpty())
    return 0;
  for (int r = 0; r < table.size; ++r)
    for (int g = 0; g < table.size; ++g)
      for (int b = 0; b < table.size; ++b)
        for (int c = 0; c < 3; ++c)
          if (!std::isfinite(table.entry(r, g, b)[c]))
            std::abort();
  return 0;
}
