// Writes the output colour profiles "ProPhotoRGB.icm" and "Adobe.icm" into the folder given as the only
// argument. Run at build time so that no profile file has to be shipped in the source tree.
#include <cstdio>
#include <string>

#include "platform/colour/builtinprofiles.h"
#include "platform/tools/replacefile.h"

namespace {

bool writeProfile(const std::string &path, const ProfileBytes &bytes) {
  if (bytes.empty())
    return false;
  return replaceFileContents(path, bytes.data.data(), bytes.data.size());
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (!writeProfile(folder + "/ProPhotoRGB.icm", makeProPhotoProfile()) ||
      !writeProfile(folder + "/Adobe.icm", makeAdobeRgbProfile())) {
    std::fprintf(stderr, "cannot write the profiles into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
