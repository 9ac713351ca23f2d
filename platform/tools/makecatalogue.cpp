// Writes the looks catalogue (its ".cube" files and "localize.xml") into one folder.
#include <cstdio>
#include <string>

#include "platform/tools/cataloguelooks.h"
#include "platform/tools/replacefile.h"

namespace {

// The mappings are smooth, so 17 points keep them within a rounding step and the copy small.
const int kGridPoints = 17;

bool writeFile(const std::string &path, const std::string &text) {
  if (replaceFileContents(path, text.data(), text.size()))
    return true;
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return false;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <catalogue folder> [stamp file]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (!makeFolders(folder)) {
    std::fprintf(stderr, "cannot create %s\n", folder.c_str());
    return 1;
  }
  for (const CatalogueGroup &group : catalogueGroups()) {
    for (const CatalogueLook &look : group.looks) {
      if (!writeFile(folder + "/" + look.fileName, catalogueCubeText(look, kGridPoints)))
        return 1;
    }
  }
  // Last, so a catalogue file always names looks that are all there.
  if (!writeFile(folder + "/localize.xml", catalogueXmlText()))
    return 1;
  if (argc > 2 && !writeFile(argv[2], "looks catalogue written\n"))
    return 1;
  return 0;
}
