#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/colour/colourtransform.h"
#include "platform/io/decodedimage.h"

// A real photo's 8-bit pixels taken into sRGB from the profile the photo embeds, single-threaded, as the
// reader does it band by band while it decodes. VTL_BENCH_PHOTO names the JPEG (a 24-megapixel camera
// photo with an sRGB-like profile of its own). The cubes the lookups check stay checked for later photos
// with the same profile: the first benchmark is a later photo from the same camera, the second the first
// photo from a new one (the transform made, every cube the photo falls in checked).
namespace {

struct Photo {
  DecodedImage decoded;
  ImageBuffer work;
  ColourTransform transform;
  std::string error;
};

Photo &photo() {
  static Photo p = [] {
    Photo made;
    const char *given = std::getenv("VTL_BENCH_PHOTO");
    const std::string path = given != nullptr ? given : "/tmp/m72/path24.jpg";
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
      made.error = path + " cannot be read (VTL_BENCH_PHOTO names a JPEG)";
      return made;
    }
    if (!decodeImage(bytes.data(), bytes.size(), kMaxImagePixels, made.decoded, made.error))
      return made;
    if (made.decoded.iccProfile.empty() || made.decoded.image.bitsPerChannel != 8) {
      made.error = path + " embeds no profile or is not 8-bit";
      return made;
    }
    if (!made.transform.create(ColourProfileRef::fromBytes(made.decoded.iccProfile), ColourProfileRef::srgb(),
                               8, made.decoded.image.channels) ||
        !made.work.allocateImage(made.decoded.image.width, made.decoded.image.height, 8,
                                 made.decoded.image.channels)) {
      made.error = "no transform for the embedded profile";
      return made;
    }
    return made;
  }();
  return p;
}

void copyRows(const ImageBuffer &from, ImageBuffer &to) {
  const std::size_t rowBytes = static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.channels);
  for (int y = 0; y < from.height; ++y)
    std::memcpy(to.row(y), from.row(y), rowBytes);
}

void BM_EmbeddedProfileToSrgb(benchmark::State &state) {
  Photo &p = photo();
  if (!p.error.empty())
    return state.SkipWithError(p.error.c_str());
  copyRows(p.decoded.image, p.work);
  p.transform.applyRows(p.work, 0, p.work.height);
  for (auto _ : state) {
    state.PauseTiming();
    copyRows(p.decoded.image, p.work);
    state.ResumeTiming();
    p.transform.applyRows(p.work, 0, p.work.height);
    benchmark::DoNotOptimize(p.work.pixels);
  }
  state.SetItemsProcessed(state.iterations() * p.work.width * p.work.height);
}
BENCHMARK(BM_EmbeddedProfileToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmbeddedProfileToSrgbFirstPhoto(benchmark::State &state) {
  Photo &p = photo();
  if (!p.error.empty())
    return state.SkipWithError(p.error.c_str());
  if (p.decoded.iccProfile.data.size() < 128)
    return state.SkipWithError("the embedded profile has no header");
  std::uint32_t camera = 0;
  for (auto _ : state) {
    state.PauseTiming();
    copyRows(p.decoded.image, p.work);
    // A reserved header byte that LittleCMS does not read tells the profile from the earlier ones, whose
    // checked cubes it then does not find.
    ProfileBytes profile = p.decoded.iccProfile;
    ++camera;
    std::memcpy(profile.data.data() + 100, &camera, sizeof camera);
    state.ResumeTiming();
    ColourTransform transform;
    if (!transform.create(ColourProfileRef::fromBytes(std::move(profile)), ColourProfileRef::srgb(), 8,
                          p.work.channels))
      return state.SkipWithError("no transform for the changed profile");
    transform.applyRows(p.work, 0, p.work.height);
    benchmark::DoNotOptimize(p.work.pixels);
  }
  state.SetItemsProcessed(state.iterations() * p.work.width * p.work.height);
}
BENCHMARK(BM_EmbeddedProfileToSrgbFirstPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
