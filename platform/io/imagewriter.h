#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/colour/colourprofile.h"
#include "platform/io/exiftagrecord.h"
#include "platform/io/safefilereplacer.h"
#include "platform/params/exportoptions.h"

// Points of a write where a test may make it fail, to show that nothing is left half-done.
enum class WriteStep { SourceRead, PixelsReady, Encoded, MetadataWritten, OrientationChecked, BeforeReplace };

// One image file write: the corrected full-size image, the crop rectangle to write, the target size,
// the source whose metadata is carried over, and the save options.
struct ImageWriteRequest {
  std::string sourcePath; // UTF-8; may name the output file itself
  std::string outputPath; // UTF-8
  // The source as it was when its pixels were read. When the output is that file, it must still be it
  // when the write is committed; without it, the source as the write finds it.
  FileIdentity sourceIdentity;
  std::string mimeType; // "image/jpeg", "image/png" or "image/tiff"
  float jpegQuality = 0.93f;
  // The crop rectangle: origin (truncated to whole pixels) and size in pixels.
  float cropX = 0.0f;
  float cropY = 0.0f;
  int cropWidth = 0;
  int cropHeight = 0;
  // When set, the crop is scaled to the target size (truncated to whole pixels).
  bool resize = false;
  float targetWidth = 0.0f;
  float targetHeight = 0.0f;
  // Set: the pixels are upright and the file gets orientation 1; clear: they are in the source's
  // stored orientation, which the file keeps.
  bool keepOrientation = true;
  int sourceOrientation = 1;
  std::string softwareText;
  // The EXIF tags of the RAW engine that developed the source, which stand in for the metadata of a
  // source the decoders cannot read.
  std::vector<exifTagRecord> rawExifTags;
  ExportOptions options;
  // The plug-in folder, under which the ProPhoto profile file lies.
  std::string profileFolder;
  ProfileBytes proPhotoProfile;
  ProfileBytes adobeProfile;
  // Returning true makes the write fail at that step (tests only).
  std::function<bool(WriteStep)> failAt;
  // Receives the reason of a failure when given.
  std::string *error = nullptr;
};

// The thumbnail size for a crop: 256 pixels on the longer side, the other side in proportion
// (integer arithmetic).
void thumbnailSize(int cropWidth, int cropHeight, int &width, int &height);

// Writes the crop of the image as JPEG, PNG or TIFF. JPEG and TIFF outputs carry the source's Exif,
// IPTC and XMP with the tags of the written image, and get their pixels and embedded profile in the
// output colour space of the options; PNG output gets the pixels alone. The file is written under a
// unique temporary name in the output's folder and renamed over the output only once complete, so on
// failure the old output (also when it is the source) stays as it was. An existing output that its owner
// made read-only is refused, and a source written over is not brought back when it was removed or
// replaced meanwhile. True when the file was written.
bool writeImageFile(const ImageBuffer &image, const ImageWriteRequest &request);
