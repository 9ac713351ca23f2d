#include "platform/io/imagewriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/base/blockaverager.h"
#include "platform/base/cubicscaler.h"
#include "platform/base/pixelview.h"
#include "platform/base/scopedstage.h"
#include "platform/colour/colourtransform.h"
#include "platform/io/embeddedprofile.h"
#include "platform/io/jpegencoder.h"
#include "platform/io/pngencoder.h"
#include "platform/io/safefilereplacer.h"
#include "platform/io/sourcemetadata.h"
#include "platform/io/tiffencoder.h"

namespace {

enum class OutputKind { Jpeg, Png, Tiff, Unknown };

// The longest side the encoders take (JPEG's limit).
constexpr int kMaxOutputSide = 65500;

// True when the value truncates to a whole pixel in 0..limit-1 (false for NaN).
bool inPixelRange(float value, int limit) {
  return value > -1.0f && value < static_cast<float>(limit);
}

OutputKind outputKind(const std::string &mimeType) {
  if (mimeType == "image/jpeg")
    return OutputKind::Jpeg;
  if (mimeType == "image/png")
    return OutputKind::Png;
  if (mimeType == "image/tiff")
    return OutputKind::Tiff;
  return OutputKind::Unknown;
}

bool fail(const ImageWriteRequest &request, const std::string &reason) {
  if (request.error != nullptr)
    *request.error = reason;
  return false;
}

bool interrupted(const ImageWriteRequest &request, WriteStep step) {
  return request.failAt && request.failAt(step);
}

// The output colour space of a write and the profile bytes it embeds.
struct ColourPlan {
  bool convert = false;
  ColourProfileRef destination;
  ProfileBytes embedded;
  OutputColourSpace space = OutputColourSpace::Srgb;
};

ColourPlan planColour(const ImageWriteRequest &request, OutputKind kind, ImageContainer sourceContainer,
                      const ProfileBytes &sourceProfile, int bitsPerChannel) {
  ColourPlan plan;
  int option = request.options.colorSpaceOption;
  // A source profile that cannot take the pixels falls back to the option's own colour space.
  if (!sourceProfile.empty() && !isUsableProfile(sourceProfile, bitsPerChannel))
    option = normalizeColorSpaceOption(option);
  const bool keep = keepsSourceProfile(sourceContainer, sourceProfile, option);
  const bool sameContainer = (kind == OutputKind::Jpeg && sourceContainer == ImageContainer::Jpeg) ||
                             (kind == OutputKind::Tiff && sourceContainer == ImageContainer::Tiff);
  if (keep && sameContainer && !sourceProfile.empty()) {
    plan.embedded = sourceProfile;
  } else {
    plan.embedded = keep ? sourceProfile : ProfileBytes();
    pickEmbeddedProfile(plan.embedded, request.proPhotoProfile, request.adobeProfile, option);
  }
  // The pixels go into the profile that describes them in the file: the kept source profile, else the
  // embedded one, else the option's colour space.
  if (keep && !sourceProfile.empty()) {
    plan.destination = ColourProfileRef::fromBytes(sourceProfile);
  } else if (!plan.embedded.empty()) {
    plan.destination = ColourProfileRef::fromBytes(plan.embedded);
  } else if (!attachColorProfile(option, request.profileFolder, plan.destination)) {
    plan.destination = ColourProfileRef::srgb();
  }
  const ColourProfileRef &to = plan.destination;
  plan.convert = to.kind == ColourProfileRef::Kind::AdobeRgb ||
                 (to.kind == ColourProfileRef::Kind::Bytes && !matchesSystemSrgbProfile(to.bytes));
  if (!plan.convert)
    plan.space = OutputColourSpace::Srgb;
  else if (to.kind == ColourProfileRef::Kind::AdobeRgb ||
           (!request.adobeProfile.empty() && to.bytes.data == request.adobeProfile.data))
    plan.space = OutputColourSpace::AdobeRgb;
  else
    plan.space = OutputColourSpace::Other;
  return plan;
}

// The same path after making it absolute and removing "." and ".." steps (the file need not exist).
bool sameSpelledPath(const std::string &first, const std::string &second) {
  namespace fs = std::filesystem;
  std::error_code code;
  const fs::path a = fs::absolute(first, code).lexically_normal();
  const fs::path b = fs::absolute(second, code).lexically_normal();
  return !code && a == b;
}

} // namespace

void thumbnailSize(int cropWidth, int cropHeight, int &width, int &height) {
  if (cropHeight > cropWidth) {
    width = std::max(1, cropWidth * 256 / cropHeight);
    height = 256;
  } else {
    width = 256;
    height = std::max(1, cropWidth > 0 ? cropHeight * 256 / cropWidth : 1);
  }
}

bool writeImageFile(const ImageBuffer &image, const ImageWriteRequest &request) {
  if (!image.hasPixels() || image.channels != 3 || (image.bitsPerChannel != 8 && image.bitsPerChannel != 16))
    return fail(request, "no image to write");
  const OutputKind kind = outputKind(request.mimeType);
  if (kind == OutputKind::Unknown)
    return fail(request, "unknown output type " + request.mimeType);

  // Coordinates outside the image (or not numbers) are refused before they become pixel offsets.
  if (!inPixelRange(request.cropX, image.width) || !inPixelRange(request.cropY, image.height))
    return fail(request, "crop rectangle outside the image");
  const int cropX = static_cast<int>(request.cropX);
  const int cropY = static_cast<int>(request.cropY);
  if (cropX < 0 || cropY < 0 || cropX >= image.width || cropY >= image.height || request.cropWidth <= 0 ||
      request.cropHeight <= 0)
    return fail(request, "crop rectangle outside the image");
  // A rectangle computed in floating point may reach one pixel past the edge.
  const int cropWidth = std::min(request.cropWidth, image.width - cropX);
  const int cropHeight = std::min(request.cropHeight, image.height - cropY);
  int outputWidth = cropWidth;
  int outputHeight = cropHeight;
  if (request.resize) {
    if (!inPixelRange(request.targetWidth, kMaxOutputSide + 1) ||
        !inPixelRange(request.targetHeight, kMaxOutputSide + 1))
      return fail(request, "bad target size");
    outputWidth = static_cast<int>(request.targetWidth);
    outputHeight = static_cast<int>(request.targetHeight);
    if (outputWidth <= 0 || outputHeight <= 0)
      return fail(request, "bad target size");
  }
  const bool metadataFormat = kind != OutputKind::Png;
  if (!isReplaceable(request.outputPath))
    return fail(request, request.outputPath + " is not writable");
  // Writing over the source: the file that was read must be the one replaced, else a photo removed or
  // replaced while it was corrected would come back as this output.
  const FileIdentity sourceFile =
      request.sourceIdentity.exists ? request.sourceIdentity : fileIdentity(request.sourcePath);
  const FileIdentity outputFile = fileIdentity(request.outputPath);
  const bool overSource =
      !request.sourcePath.empty() && sourceFile.exists &&
      (outputFile == sourceFile || sameSpelledPath(request.sourcePath, request.outputPath));
  if (overSource && outputFile != sourceFile)
    return fail(request, request.outputPath + " was removed or replaced while it was being corrected");

  // Everything taken from the source is read before anything is written, so writing over it is safe.
  SourceMetadata source;
  ProfileBytes sourceProfile;
  ImageContainer sourceContainer = ImageContainer::Unknown;
  ScopedStage sourceStage("write: source metadata");
  if (metadataFormat && !request.sourcePath.empty()) {
    source.read(request.sourcePath);
    sourceContainer = detectImageContainer(request.sourcePath);
    bool isJpeg = false;
    bool isTiff = false;
    extractIccProfile(request.sourcePath, sourceProfile, isJpeg, isTiff);
    // A RAW source: the EXIF items of the engine that developed it stand in for what cannot be read.
    if (!source.isRead() && !request.rawExifTags.empty())
      source.adoptExifTags(request.rawExifTags);
  }
  sourceStage.finish();
  if (interrupted(request, WriteStep::SourceRead))
    return fail(request, "interrupted after reading the source");

  ColourPlan colour;
  if (metadataFormat)
    colour = planColour(request, kind, sourceContainer, sourceProfile, image.bitsPerChannel);

  // The pixels to encode: the crop, scaled when asked, in the output colour space.
  const PixelView crop = PixelView::of(image).region(cropX, cropY, cropWidth, cropHeight);
  PixelView output = crop;
  ImageBuffer owned;
  if (outputWidth != cropWidth || outputHeight != cropHeight) {
    if (!scaleCubic(crop, outputWidth, outputHeight, owned))
      return fail(request, "cannot scale the image");
    output = PixelView::of(owned);
  }
  // Rows are converted on their way into the encoder: no converted copy of the full image is made.
  ColourTransform transform;
  if (colour.convert &&
      !transform.create(ColourProfileRef::srgb(), colour.destination, image.bitsPerChannel, 3))
    return fail(request, "cannot set up the output colour transform");
  const ColourTransform *rowTransform = colour.convert ? &transform : nullptr;
  OutputTags tags;
  if (metadataFormat) {
    tags.orientation = request.keepOrientation ? 1 : request.sourceOrientation;
    if (tags.orientation < 1 || tags.orientation > 8)
      tags.orientation = 1;
    tags.width = outputWidth;
    tags.height = outputHeight;
    tags.resolutionDpi = source.outputResolutionDpi();
    tags.software = request.softwareText;
    tags.colourSpace = colour.space;
  }
  // TIFF files carry no EXIF thumbnail; only a JPEG output gets one. A photo reduced over blocks for it
  // has its blocks summed from the rows the encoder takes, while they are at hand, on the encoder's own
  // threads: a pass of its own would read the whole photo once more, and a thread beside the encoder's
  // bands would be one more than there are processors. Other pictures are scaled before the encode.
  int thumbWidth = 0;
  int thumbHeight = 0;
  thumbnailSize(cropWidth, cropHeight, thumbWidth, thumbHeight);
  JpegEncodeSettings thumbSettings;
  thumbSettings.quality = 85;
  thumbSettings.density = 0;
  thumbSettings.transform = rowTransform;
  int blockX = 1;
  int blockY = 1;
  cubicScaleBlocks(output.width, output.height, thumbWidth, thumbHeight, blockX, blockY);
  BlockAverager thumbBlocks;
  const bool thumbFromRows =
      kind == OutputKind::Jpeg && output.bitsPerChannel == 8 && (blockX > 1 || blockY > 1);
  if (thumbFromRows && !thumbBlocks.begin(output.width, output.height, blockX, blockY))
    return fail(request, "cannot make the thumbnail");
  if (kind == OutputKind::Jpeg && !thumbFromRows) {
    ScopedStage stage("write: thumbnail");
    ImageBuffer thumbnail;
    if (!scaleCubic(output, thumbWidth, thumbHeight, thumbnail) ||
        !encodeJpegToMemory(PixelView::of(thumbnail), thumbSettings, tags.thumbnailJpeg))
      return fail(request, "cannot make the thumbnail");
  }
  if (interrupted(request, WriteStep::PixelsReady))
    return fail(request, "interrupted before encoding");

  SafeFileReplacer replacer;
  std::string error;
  if (!replacer.begin(request.outputPath, &error))
    return fail(request, error);
  if (overSource)
    replacer.expectTarget(sourceFile);
  const std::string &temporary = replacer.temporaryPath();
  bool encoded = false;
  // A JPEG is encoded and given its metadata in memory and reaches the file in one pass: the metadata
  // library would otherwise read the whole file back and write it anew.
  EncodedJpeg jpeg;
  ScopedStage encodeStage("write: encode");
  switch (kind) {
  case OutputKind::Jpeg: {
    JpegEncodeSettings settings;
    settings.quality = jpegQualityPercent(request.jpegQuality);
    settings.density = tags.resolutionDpi;
    settings.iccProfile = &colour.embedded;
    settings.transform = rowTransform;
    if (thumbFromRows)
      settings.rowTaken = [&thumbBlocks](int y, const std::uint8_t *row) { thumbBlocks.addRow(y, row); };
    encoded = encodeJpegParts(output, settings, jpeg, &error);
    break;
  }
  case OutputKind::Tiff: {
    // The metadata goes in with the pixels: a second pass over a large file would read and rewrite all
    // of it.
    TiffMetadata metadata;
    encoded = source.tiffMetadata(tags, metadata, &error) &&
              writeTiffFile(temporary, output, tags.resolutionDpi, &colour.embedded, rowTransform, &error,
                            &metadata);
    break;
  }
  case OutputKind::Png:
    encoded = writePngFile(temporary, output, &error);
    break;
  case OutputKind::Unknown:
    break;
  }
  encodeStage.finish();
  if (!encoded)
    return fail(request, error);
  if (thumbFromRows) {
    ScopedStage stage("write: thumbnail");
    ImageBuffer blocks;
    ImageBuffer thumbnail;
    if (!thumbBlocks.finish(blocks) ||
        !scaleCubicFromBlocks(PixelView::of(blocks), output.width, output.height, blockX, blockY, thumbWidth,
                              thumbHeight, thumbnail) ||
        !encodeJpegToMemory(PixelView::of(thumbnail), thumbSettings, tags.thumbnailJpeg))
      return fail(request, "cannot make the thumbnail");
  }
  if (interrupted(request, WriteStep::Encoded))
    return fail(request, "interrupted after encoding");

  ScopedStage metadataStage("write: metadata");
  // The metadata goes into the JPEG's headers; the scan that follows them is written as it was encoded.
  std::vector<std::uint8_t> headers;
  std::size_t scanStart = 0;
  if (metadataFormat) {
    if (kind == OutputKind::Jpeg && !source.jpegHeaders(jpeg.head, tags, headers, scanStart, &error))
      return fail(request, error);
    if (interrupted(request, WriteStep::MetadataWritten))
      return fail(request, "interrupted after the metadata");
    // Upright pixels under a stale orientation tag would show turned: the tag must be the one asked for.
    const int stored = kind == OutputKind::Jpeg ? storedOrientation(headers) : storedOrientation(temporary);
    if (stored != tags.orientation || interrupted(request, WriteStep::OrientationChecked))
      return fail(request, "the orientation could not be written");
  }
  metadataStage.finish();
  if (kind == OutputKind::Jpeg) {
    ScopedStage fileStage("write: file");
    std::vector<SafeFileReplacer::Piece> pieces = {
        {headers.data(), headers.size()}, {jpeg.head.data() + scanStart, jpeg.head.size() - scanStart}};
    for (const EncodedJpeg::Span &span : jpeg.tail)
      pieces.push_back({span.data, span.size});
    if (!replacer.write(pieces, &error))
      return fail(request, error);
  }
  ScopedStage renameStage("write: rename");
  if (interrupted(request, WriteStep::BeforeReplace))
    return fail(request, "interrupted before replacing the output");
  if (!replacer.commit(&error))
    return fail(request, error);
  return true;
}
