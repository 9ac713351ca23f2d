#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// A photo read straight into blue-green-red rows, without the platform's reader.
struct BgrPhoto {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;
};

// Reads a JPEG into `photo`; false where the file cannot be read or decoded.
bool readJpegBgr(const std::string &path, BgrPhoto *photo);

// The photos to time: those VTL_BENCH_PHOTOS names (separated by spaces), else the grainy 24 MP crops
// written into a new private folder named after `prefix` (set in `folder`, for the caller to remove).
std::vector<std::string> benchPhotoFiles(const std::string &prefix, std::filesystem::path *folder);

// Reads one of those photos, named after its file; says so on standard error where it cannot.
bool readBenchPhoto(const std::string &path, BgrPhoto *photo);

// Runs the registered benchmarks (saying so where there were no photos to register) and removes the
// photos' folder; the program's exit code.
int runPhotoBenchmarks(const std::vector<std::string> &files, const std::filesystem::path &folder);

} // namespace benchsupport
