#include "platform/io/imagereader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/areaaverage.h"
#include "platform/base/orientation.h"
#include "platform/base/scopedstage.h"
#include "platform/colour/colourtransform.h"
#include "platform/io/camerametadata.h"
#include "platform/io/rawimagedecoder.h"

namespace {

bool readFile(const std::string &path, std::vector<std::uint8_t> &bytes, std::string &error) {
  std::error_code code;
  // A folder or device opens as a stream too, with a meaningless size.
  if (!std::filesystem::is_regular_file(path, code)) {
    error = "not a readable file";
    return false;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size <= 0) {
    error = "empty file";
    return false;
  }
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc &) {
    error = "file too large";
    return false;
  }
  in.seekg(0);
  if (!in.read(reinterpret_cast<char *>(bytes.data()), size) || in.gcount() != size) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

// 16-bit red-green-blue to 8-bit blue-green-red, rounded, into a block sized like the source's.
bool reduceTo8Bits(const ImageBuffer &source, ImageBuffer &target, std::size_t maxPixels) {
  if (!allocateWorkingImage(target, source.width, source.height, 8, maxPixels))
    return false;
  for (int y = 0; y < source.height; ++y) {
    const auto *in = reinterpret_cast<const std::uint16_t *>(source.row(y));
    std::uint8_t *out = target.row(y);
    for (int x = 0; x < source.width; ++x) {
      for (int c = 0; c < 3; ++c)
        out[3 * x + 2 - c] = static_cast<std::uint8_t>((in[3 * x + c] * 255u + 32767u) / 65535u);
    }
  }
  return true;
}

// The rest of the read once the pixels are decoded and in sRGB: upright images, preview and sizes.
bool finish(ImageBuffer &eight, ImageBuffer &sixteen, const ImageReadRequest &request,
            ImageReadResult &result) {
  const int sourceWidth = eight.width;
  const int sourceHeight = eight.height;
  const bool exchanged = result.orientation >= 5 && result.orientation <= 8;
  result.fullWidth = exchanged ? sourceHeight : sourceWidth;
  result.fullHeight = exchanged ? sourceWidth : sourceHeight;
  if (!orientationMatrices(result.orientation, nullptr, eight, nullptr)) {
    result.error = "cannot turn the image upright";
    return false;
  }
  if (sixteen.hasPixels() && request.wantFull16) {
    if (!orientationMatrices(result.orientation, nullptr, sixteen, nullptr)) {
      result.error = "cannot turn the 16-bit image upright";
      return false;
    }
    result.full16 = std::move(sixteen);
  }
  sixteen.release();
  if (request.wantPreview) {
    ScopedStage stage("read: preview");
    if (!makePreview(eight, request.previewMax, result.preview)) {
      result.error = "out of memory for the preview";
      return false;
    }
  }
  const bool keepFull = request.wantFull8 && !(request.previewOnly && request.precalc);
  if (keepFull)
    result.full8 = std::move(eight);
  return true;
}

bool tryRaw(const std::string &path, const ImageReadRequest &request, ImageReadResult &result) {
  RawDevelopment development;
  if (!request.raw->develop(path, request.wantFull16, development) || !development.image8.hasPixels())
    return false;
  ImageBuffer eight;
  ImageBuffer sixteen;
  const ImageBuffer &developed = development.image8;
  // The development's rows are copied into a block that can be turned upright in place.
  if (developed.bitsPerChannel != 8 || developed.channels != 3 ||
      !allocateWorkingImage(eight, developed.width, developed.height, 8, request.maxPixels))
    return false;
  for (int y = 0; y < developed.height; ++y)
    std::copy_n(developed.row(y), static_cast<std::size_t>(developed.width) * 3, eight.row(y));
  if (request.wantFull16 && development.image16.hasPixels()) {
    const ImageBuffer &deep = development.image16;
    if (deep.bitsPerChannel == 16 && deep.channels == 3 &&
        allocateWorkingImage(sixteen, deep.width, deep.height, 16, request.maxPixels)) {
      for (int y = 0; y < deep.height; ++y)
        std::copy_n(deep.row(y), static_cast<std::size_t>(deep.width) * 6, sixteen.row(y));
      result.bitsPerChannel = 16;
    }
  }
  result.fromRaw = true;
  result.orientation =
      development.orientation >= 1 && development.orientation <= 8 ? development.orientation : 1;
  result.iso = development.iso;
  result.cameraText = development.cameraText;
  if (!finish(eight, sixteen, request, result))
    return false;
  // The file's full size is the RAW binding's final size, which a preview development may not reach.
  if (development.fullWidth > 0 && development.fullHeight > 0) {
    const bool exchanged = result.orientation >= 5;
    result.fullWidth = exchanged ? development.fullHeight : development.fullWidth;
    result.fullHeight = exchanged ? development.fullWidth : development.fullHeight;
  }
  return true;
}

} // namespace

std::string imageFileExtension(const std::string &pathUtf8) {
  const std::size_t slash = pathUtf8.find_last_of('/');
  const std::string name = slash == std::string::npos ? pathUtf8 : pathUtf8.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos ? name : name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool isStandardImageExtension(const std::string &pathUtf8) {
  static const char *const standard[] = {".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".png", ".gif"};
  const std::string extension = imageFileExtension(pathUtf8);
  return std::any_of(std::begin(standard), std::end(standard),
                     [&](const char *candidate) { return extension == candidate; });
}

namespace {

// The facts that say a frame's colour space.
ColourFacts colourFactsOf(ProfileBytes iccProfile, const CameraMetadata &metadata) {
  ColourFacts facts;
  facts.iccProfile = std::move(iccProfile);
  facts.exifColorSpace = metadata.exifColorSpace;
  facts.hasInteropIndex = metadata.hasInteropIndex;
  facts.interopIndex = metadata.interopIndex;
  return facts;
}

// Everything after the decoder: the camera facts, sRGB (unless the decoder's row work took the pixels
// there already), the 8-bit image and the upright copies.
bool finishDecoded(DecodedImage &decoded, const CameraMetadata &metadata, const ImageReadRequest &request,
                   ImageReadResult &result) {
  result.container = decoded.container;
  result.bitsPerChannel = decoded.image.bitsPerChannel;
  result.densityUnit = decoded.densityUnit;
  result.densityX = decoded.densityX;
  result.densityY = decoded.densityY;
  result.pages = decoded.pages;
  result.transparent = decoded.transparent;
  result.orientation = metadata.orientation;
  result.iso = metadata.iso;
  result.noFlash = metadata.noFlash;
  result.cameraText = metadata.cameraText;
  result.colour = colourFactsOf(std::move(decoded.iccProfile), metadata);

  // Into sRGB at the source's own depth, so a 16-bit source keeps its precision.
  ColourProfileRef from;
  if (decoded.rowsWorked) {
    result.colourConverted = true;
  } else if (sourceColourForSrgb(result.colour, from)) {
    ScopedStage stage("read: colour");
    if (!transformImageColour(decoded.image, from, ColourProfileRef::srgb())) {
      // A profile that cannot be used leaves the pixels as they are, as for a source without one.
      result.colourConverted = false;
    } else {
      result.colourConverted = true;
    }
  }

  ImageBuffer eight;
  ImageBuffer sixteen;
  if (decoded.image.bitsPerChannel == 16) {
    if (!reduceTo8Bits(decoded.image, eight, request.maxPixels)) {
      result.error = "out of memory for the 8-bit image";
      return false;
    }
    sixteen = std::move(decoded.image);
  } else {
    eight = std::move(decoded.image);
  }
  if (!finish(eight, sixteen, request, result)) {
    result.full8.release();
    result.full16.release();
    result.preview.release();
    return false;
  }
  return true;
}

bool readDecoded(const std::uint8_t *data, std::size_t size, const ImageReadRequest &request,
                 ImageReadResult &result) {
  ScopedStage camera("read: metadata");
  CameraMetadata metadata;
  readCameraMetadata(data, size, metadata);
  camera.finish();
  // A decoder that decodes in bands takes the rows into sRGB as they come, on the processors the bands
  // leave free, rather than in a pass of its own afterwards.
  ColourTransform toSrgb;
  DecodedRowsWork work;
  work.start = [&](const DecodedImage &frame) {
    ColourProfileRef from;
    return frame.image.bitsPerChannel == 8 && frame.image.channels == 3 &&
           sourceColourForSrgb(colourFactsOf(frame.iccProfile, metadata), from) &&
           toSrgb.create(from, ColourProfileRef::srgb(), 8, 3);
  };
  work.rows = [&toSrgb](ImageBuffer &image, int first, int end) { toSrgb.applyRows(image, first, end); };
  DecodedImage decoded;
  ScopedStage decode("read: decode");
  if (!decodeImage(data, size, request.maxPixels, decoded, result.error, &work))
    return false;
  decode.finish();
  return finishDecoded(decoded, metadata, request, result);
}

// A TIFF file is decoded straight from the file: a large one is then not held whole in memory beside
// its pixels. `handled` stays clear when the file is no TIFF file.
bool readTiffFile(const std::string &pathUtf8, const ImageReadRequest &request, ImageReadResult &result,
                  bool &handled) {
  handled = false;
  std::error_code code;
  if (!std::filesystem::is_regular_file(pathUtf8, code))
    return false;
  const int fd = ::open(pathUtf8.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat status;
  unsigned char magic[4] = {};
  const bool tiff = ::fstat(fd, &status) == 0 && ::pread(fd, magic, 4, 0) == 4 &&
                    ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                     (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42));
  bool read = false;
  if (tiff) {
    handled = true;
    try {
      DecodedImage decoded;
      if (decodeTiffFile(fd, static_cast<std::uint64_t>(status.st_size), request.maxPixels, decoded,
                         result.error)) {
        CameraMetadata metadata;
        readCameraMetadataFile(pathUtf8, metadata);
        read = finishDecoded(decoded, metadata, request, result);
      }
    } catch (const std::bad_alloc &) {
      result = ImageReadResult();
      result.error = "out of memory";
    }
  }
  ::close(fd);
  return read;
}

} // namespace

bool readImageData(const std::uint8_t *data, std::size_t size, const ImageReadRequest &request,
                   ImageReadResult &result) {
  result = ImageReadResult();
  try {
    return readDecoded(data, size, request, result);
  } catch (const std::bad_alloc &) {
    result = ImageReadResult();
    result.error = "out of memory";
    return false;
  }
}

bool readImageFile(const std::string &pathUtf8, const ImageReadRequest &request, ImageReadResult &result) {
  result = ImageReadResult();
  if (request.raw && !isStandardImageExtension(pathUtf8)) {
    try {
      if (tryRaw(pathUtf8, request, result))
        return true;
    } catch (const std::bad_alloc &) {
    }
    // A file the RAW binding cannot develop is read as a standard image.
    result = ImageReadResult();
  }
  bool handled = false;
  const bool readAsTiff = readTiffFile(pathUtf8, request, result, handled);
  if (handled)
    return readAsTiff;
  result = ImageReadResult();
  std::vector<std::uint8_t> bytes;
  std::string error;
  ScopedStage file("read: file");
  if (!readFile(pathUtf8, bytes, error)) {
    result.error = error;
    return false;
  }
  file.finish();
  return readImageData(bytes.data(), bytes.size(), request, result);
}
