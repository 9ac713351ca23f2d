// Writes the built-in look files into a plug-in folder's "lut" tree.
#include <cstdio>
#include <string>

#include "platform/looks/builtinlookdesign.h"
#include "platform/looks/builtinlooks.h"
#include "platform/tools/replacefile.h"

namespace {

const int kGridPoints = 33;

// Written beside the target and renamed into place, so a reader never sees half a file.
bool writeFile(const std::string &path, const std::string &text) {
  return replaceFileContents(path, text.data(), text.size());
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <lut folder> [stamp file]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  for (const BuiltinLookFile &look : builtinLookFiles()) {
    const std::string path = root + "/" + look.relativePath;
    const std::size_t slash = path.rfind('/');
    if (!makeFolders(path.substr(0, slash)) ||
        !writeFile(path, builtinCubeText(look.kind, look.title, kGridPoints))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (argc > 2 && !writeFile(argv[2], "built-in looks written\n")) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
