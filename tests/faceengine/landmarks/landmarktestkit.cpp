#include "tests/faceengine/landmarks/landmarktestkit.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include "faceengine/network/landmarknetwork.h"

std::atomic<int> StandInNetwork::runs{0};
std::atomic<int> StandInNetwork::lastMean{0};

namespace {

std::size_t standInScratch() {
  return 64;
}

bool standInRun(const float *input, float *out, void *) {
  StandInNetwork::runs += 1;
  double sum = 0;
  for (int i = 0; i < 3 * LandmarkCropSide * LandmarkCropSide; i += 3)
    sum += input[i];
  StandInNetwork::lastMean = static_cast<int>(sum / (LandmarkCropSide * LandmarkCropSide));
  std::memcpy(out, LandmarkStandInFace, sizeof LandmarkStandInFace);
  return true;
}

const LandmarkNetworkBinding kStandIn = {&standInScratch, &standInRun};

} // namespace

// A frontal face of the package's demo photos, fitted by the network, in the crop the locator makes
// around that fit: a fixed point of the re-centred crop.
const float LandmarkStandInFace[136] = {
    0.1306f, 0.3568f, 0.1396f, 0.4547f, 0.1590f, 0.5510f, 0.1788f, 0.6311f, 0.2061f, 0.7219f, 0.2556f, 0.8014f,
    0.3134f, 0.8677f, 0.3932f, 0.9305f, 0.5048f, 0.9574f, 0.6059f, 0.9209f, 0.6673f, 0.8597f, 0.7218f, 0.8089f,
    0.7710f, 0.7338f, 0.8084f, 0.6532f, 0.8366f, 0.5758f, 0.8615f, 0.4890f, 0.8694f, 0.3946f, 0.2142f, 0.3463f,
    0.2716f, 0.3267f, 0.3328f, 0.3370f, 0.3913f, 0.3550f, 0.4409f, 0.3821f, 0.6283f, 0.3775f, 0.6737f, 0.3527f,
    0.7299f, 0.3327f, 0.7860f, 0.3255f, 0.8236f, 0.3392f, 0.5304f, 0.4832f, 0.5335f, 0.5598f, 0.5324f, 0.6335f,
    0.5260f, 0.6942f, 0.4580f, 0.7037f, 0.4866f, 0.7185f, 0.5210f, 0.7294f, 0.5543f, 0.7179f, 0.5825f, 0.7064f,
    0.2860f, 0.4269f, 0.3254f, 0.4188f, 0.3766f, 0.4212f, 0.4212f, 0.4532f, 0.3810f, 0.4677f, 0.3253f, 0.4600f,
    0.6276f, 0.4513f, 0.6744f, 0.4182f, 0.7255f, 0.4179f, 0.7565f, 0.4332f, 0.7231f, 0.4642f, 0.6710f, 0.4629f,
    0.3786f, 0.7986f, 0.4326f, 0.7929f, 0.4874f, 0.7869f, 0.5157f, 0.7907f, 0.5442f, 0.7837f, 0.5979f, 0.7979f,
    0.6369f, 0.7978f, 0.5910f, 0.8437f, 0.5509f, 0.8714f, 0.5040f, 0.8797f, 0.4662f, 0.8751f, 0.4188f, 0.8522f,
    0.3865f, 0.8030f, 0.4728f, 0.8119f, 0.5139f, 0.8141f, 0.5528f, 0.8101f, 0.6239f, 0.8000f, 0.5478f, 0.8256f,
    0.5089f, 0.8329f, 0.4701f, 0.8294f,
};

StandInNetwork::StandInNetwork() {
  runs = 0;
  lastMean = 0;
  LandmarkLocator_InstallNetwork(&kStandIn);
}

StandInNetwork::~StandInNetwork() {
  LandmarkLocator_InstallNetwork(nullptr);
}

LandmarkLocatorFace landmarkFace(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                 std::int32_t e1x, std::int32_t e1y, std::int32_t e2x, std::int32_t e2y) {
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
  std::vector<unsigned char> scratch(LandmarkNetwork_ScratchBytes() + 1);
  return LandmarkNetwork_Run(input.data(), out.data(), scratch.data());
}
