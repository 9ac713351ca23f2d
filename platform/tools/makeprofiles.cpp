// Writes the output colour profiles "ProPhotoRGB.icm" and "Adobe.icm" into the folder given as the only
// argument. Run at build time so that no profile file has to be shipped in the source tree.
#include <cstdio>
#include <string>

#include "builtinprofiles.h"

namespace {

bool writeProfile(const std::string &path, const ProfileBytes &bytes) {
  if (bytes.empty())
    return false;
  const std::string temporary = path + ".tmp";
  std::FILE *file = std::fopen(temporary.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(bytes.data.data(), 1, bytes.data.size(), file) == bytes.data.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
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
