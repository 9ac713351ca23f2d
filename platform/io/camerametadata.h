#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The camera facts read from a file's EXIF metadata.
struct CameraMetadata {
  int orientation = 1;     // EXIF 1..8; 1 when absent or out of range
  int iso = -1;            // capped at 3200; -1 when absent
  bool noFlash = false;    // Flash present with bit 0 (fired) clear
  std::string cameraText;  // make, one blank, model; empty when neither is found
  int exifColorSpace = -1; // EXIF ColorSpace, -1 when absent
  bool hasInteropIndex = false;
  std::string interopIndex;
};

// Reads the metadata of an image held in memory with Exiv2. False (with the defaults left) when the
// data has no readable metadata; never throws.
bool readCameraMetadata(const std::uint8_t *data, std::size_t size, CameraMetadata &metadata);

// The same for a file, which Exiv2 reads only where its metadata lies.
bool readCameraMetadataFile(const std::string &pathUtf8, CameraMetadata &metadata);

// The camera text of a make and a model: "M N", "M " without a model, "N" without a make.
std::string cameraTextOf(const std::string *make, const std::string *model);
