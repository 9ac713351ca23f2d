#pragma once

// The save options of one photo, filled by the saving subsystem and handed to the file writer.
struct ExportOptions {
  bool resize = false;
  // 0..3 limit the pixel count to 10, 5, 2 and 1 million; 4 and 5 the longer side to 2048 and 1024.
  int sizeMode = 0;
  // JPEG quality 0.1..1.0; any other value counts as not given.
  float quality = -1.0f;
  // Output colour space: 0 sRGB, 1 ProPhoto, 2 Adobe RGB, 3..5 the source's own profile, else
  // sRGB / ProPhoto / Adobe RGB.
  int colorSpaceOption = 0;
};
