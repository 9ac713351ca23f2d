/*
 * Gives landmark tests a predictable network and simple gray pictures to feed the locator.
 * Constructing a StandInNetwork resets the shared static counters and settings, then installs a
 * binding of two free functions; each run writes a fixed face, moved sideways by the current
 * shift, and records what it was fed. The state is static because those functions see no object,
 * so two live objects would share it, and destroying either would install null for both. Pictures
 * own their pixels and expose them through an image descriptor pointing into that storage.
 */
#include "tests/faceengine/landmarks/landmarktestkit.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include "faceengine/network/landmarknetwork.h"

std::atomic<int> StandInNetwork::runs{0};
std::atomic<int> StandInNetwork::lastMean{0};
std::atomic<int> StandInNetwork::shiftPermille{0};
std::atomic<int> StandInNetwork::decayPercent{100};

namespace {

std::size_t standInScratch() {
  return 64;
}

bool standInRun(const float *input, float *out, void *) {
  StandInNetwork::runs += 1;
  double sum = 0;
  // Takes one float in three, so LandmarkCropSide squared values are summed, the same number the
  // mean is divided by.
  for (int i = 0; i < 3 * LandmarkCropSide * LandmarkCropSide; i += 3)
    sum += input[i];
  StandInNetwork::lastMean = static_cast<int>(sum / (LandmarkCropSide * LandmarkCropSide));
  std::memcpy(out, LandmarkStandInFace, sizeof LandmarkStandInFace);
  const float shift = StandInNetwork::shiftPermille.load() / 1000.0f;
  for (int i = 0; i < 68; ++i)
    out[2 * i] += shift;
  // Updated after the answer is written, so the first run shows the full shift. Integer division
  // makes the shift die out: from 100 with a decay of 50, the runs use 100, 50, 25, 12, 6, 3, 1
  // and then 0.
  StandInNetwork::shiftPermille = StandInNetwork::shiftPermille.load() * StandInNetwork::decayPercent.load() / 100;
  return true;
}

const LandmarkNetworkBinding kStandIn = {&standInScratch, &standInRun};

} // namespace

// A frontal face of the package's demo photos, fitted by the network, in the crop the locator makes
// around that fit: a fixed point of the re-centred crop.
const float LandmarkStandInFace[136] = {
    0.1306f, 0.2876f, 0.1396f, 0.3854f, 0.1590f, 0.4818f, 0.1788f, 0.5619f, 0.2061f, 0.6526f, 0.2556f, 0.7321f,
    0.3134f, 0.7984f, 0.3932f, 0.8612f, 0.5048f, 0.8881f, 0.6059f, 0.8517f, 0.6673f, 0.7904f, 0.7218f, 0.7396f,
    0.7710f, 0.6646f, 0.8084f, 0.5840f, 0.8366f, 0.5065f, 0.8615f, 0.4197f, 0.8694f, 0.3253f, 0.2142f, 0.2770f,
    0.2716f, 0.2574f, 0.3328f, 0.2677f, 0.3913f, 0.2857f, 0.4409f, 0.3128f, 0.6283f, 0.3082f, 0.6737f, 0.2835f,
    0.7299f, 0.2634f, 0.7860f, 0.2562f, 0.8236f, 0.2700f, 0.5304f, 0.4139f, 0.5335f, 0.4905f, 0.5324f, 0.5642f,
    0.5260f, 0.6249f, 0.4580f, 0.6345f, 0.4866f, 0.6493f, 0.5210f, 0.6601f, 0.5543f, 0.6486f, 0.5825f, 0.6371f,
    0.2860f, 0.3576f, 0.3254f, 0.3495f, 0.3766f, 0.3519f, 0.4212f, 0.3839f, 0.3810f, 0.3984f, 0.3253f, 0.3908f,
    0.6276f, 0.3820f, 0.6744f, 0.3489f, 0.7255f, 0.3487f, 0.7565f, 0.3640f, 0.7231f, 0.3949f, 0.6710f, 0.3936f,
    0.3786f, 0.7294f, 0.4326f, 0.7237f, 0.4874f, 0.7177f, 0.5157f, 0.7214f, 0.5442f, 0.7144f, 0.5979f, 0.7287f,
    0.6369f, 0.7285f, 0.5910f, 0.7744f, 0.5509f, 0.8021f, 0.5040f, 0.8104f, 0.4662f, 0.8058f, 0.4188f, 0.7830f,
    0.3865f, 0.7337f, 0.4728f, 0.7427f, 0.5139f, 0.7449f, 0.5528f, 0.7409f, 0.6239f, 0.7308f, 0.5478f, 0.7563f,
    0.5089f, 0.7636f, 0.4701f, 0.7601f,
};

StandInNetwork::StandInNetwork() {
  runs = 0;
  lastMean = 0;
  shiftPermille = 0;
  decayPercent = 100;
  LandmarkLocator_InstallNetwork(&kStandIn);
}

StandInNetwork::~StandInNetwork() {
  LandmarkLocator_InstallNetwork(nullptr);
}

LandmarkLocatorFace landmarkFace(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                 std::int32_t e1x, std::int32_t e1y, std::int32_t e2x, std::int32_t e2y) {
  // Zeroes the fields that have no parameter here, such as the roll angle and pose hints; tests
  // set those on the returned block.
  LandmarkLocatorFace f{};
  f.size = sizeof(LandmarkLocatorFace);
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  f.eye1X = e1x;
  f.eye1Y = e1y;
  f.eye2X = e2x;
  f.eye2Y = e2y;
  f.faceId = id;
  return f;
}

// The plane holds a raw pointer into pixels, with a stride equal to the width. Moving a vector
// hands over its buffer, so the pointer survives a move of the picture, but resizing pixels could
// leave it dangling.
GrayPicture::GrayPicture(std::uint32_t width, std::uint32_t height, std::uint8_t value)
    : pixels(static_cast<std::size_t>(width) * height, value) {
  image.format = BeautyFormat_Gray;
  image.width = width;
  image.height = height;
  image.planes[0] = {static_cast<std::int32_t>(width), pixels.data()};
}

GrayPicture GrayPicture::fromJpeg(const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file)
    return GrayPicture(0, 0);
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Has to sit between reading the header, which fills in the defaults, and starting
  // decompression, which settles the output size used for the allocation below.
  info.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&info);
  GrayPicture picture(info.output_width, info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.pixels.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return picture;
}

bool LandmarkNetworkBuiltIn() {
  std::vector<float> input(3 * LandmarkCropSide * LandmarkCropSide, 128.0f), out(136);
  // The extra byte keeps the buffer non-empty even if the network asks for no scratch.
  std::vector<unsigned char> scratch(LandmarkNetwork_ScratchBytes() + 1);
  return LandmarkNetwork_Run(input.data(), out.data(), scratch.data());
}

// Needs n of at least 1. Sizes round down: a width of 10 with n = 4 gives 2 pixels, and columns 8
// and 9 are dropped. The block means round down too.
GrayPicture GrayPicture::shrunk(std::uint32_t n) const {
  GrayPicture small(image.width / n, image.height / n);
  for (std::uint32_t y = 0; y < small.image.height; ++y)
    for (std::uint32_t x = 0; x < small.image.width; ++x) {
      std::uint32_t sum = 0;
      for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t i = 0; i < n; ++i)
          sum += pixels[(static_cast<std::size_t>(y) * n + j) * image.width + x * n + i];
      small.pixels[static_cast<std::size_t>(y) * small.image.width + x] = static_cast<std::uint8_t>(sum / (n * n));
    }
  return small;
}
