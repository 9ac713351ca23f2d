#pragma once

#include <string>
#include <vector>

// The 24-megapixel JPEGs the whole-file benchmarks correct: a photo scaled up to 6000 x 4000 with a
// sensor's fine grain, so that the codecs see a photo's detail.
namespace benchsupport {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

// Writes the photo at `source` (any file the reader opens) as a 24 MP JPEG at quality 92, with the
// grain of `seed`; without a readable source, a dim textured scene takes its place. False when the
// JPEG cannot be written.
bool write24MpPhoto(const std::string &source, unsigned seed, const std::string &path);

// Two portraits side by side as one 24 MP JPEG: each cut about its centre to 3:4 and scaled to 3000 x 4000,
// with the same grain. False when either cannot be read or the JPEG cannot be written.
bool write24MpPortraitPair(const std::string &left, const std::string &right, unsigned seed,
                           const std::string &path);

// A nature photograph of the speed benchmarks: its file, a short name for the report, and the sigma of
// the sensor grain added at 24 MP (in levels of 255).
struct GrainPhoto {
  std::string name;
  std::string source;
  float grain = 2.5f;
};

// The installed plasma and mate nature photographs the whole-file speed benchmarks correct, and one of
// them again with heavy added grain; empty without them.
std::vector<GrainPhoto> grainPhotos();

// The photo cut about its centre to 3:2 and scaled to 6000 x 4000, with the grain's sigma of `seed`,
// as a JPEG at quality 92. False when it cannot be read or the JPEG cannot be written.
bool write24MpCrop(const GrainPhoto &photo, unsigned seed, const std::string &path);

// The largest image of each installed plasma wallpaper, by the wallpaper's name; empty without them.
std::vector<std::string> wallpaperPhotos();

} // namespace benchsupport
