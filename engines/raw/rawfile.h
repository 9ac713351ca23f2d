#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engines/raw/exifitems.h"
#include "engines/raw/lenscorrection.h"
#include "engines/raw/whitebalance.h"

class LibRaw;

// The development settings as the library's entry points receive them.
struct DevelopSettings {
  bool lensCorrection = true; // distortion and lateral chromatic aberration from the lensfun database
  double blacks = 0.0;        // percent of the tone range that becomes black
  float exposure = 0.0f;      // EV, applied to the linear data
  int highlights = 0;         // 0..100: compression of the top highlightRange percent of the tones
  int highlightRange = 25;
  double fillLight = 0.0; // 0..2.5: shadow gain below fillRange
  double fillRange = 0.25;
  int contrast = 0;     // -100..100
  int sharpen = 3;      // 3 leaves detail as developed; above sharpens, below softens
  int whiteBalance = 0; // 0 as shot, 1..6 presets, 128 custom multipliers, 129 tint and temperature
  int profile = 1;      // output colour space: 1 sRGB, 2 Adobe RGB, 3 wide gamut, 4 ProPhoto, 5 XYZ
  int customRed = 0;    // mode 128: red and blue multipliers in thousandths of green
  int customBlue = 0;
  int tint = 0;
  int temperature = 6500;

  bool operator==(const DevelopSettings &o) const {
    return lensCorrection == o.lensCorrection && blacks == o.blacks && exposure == o.exposure &&
           highlights == o.highlights && highlightRange == o.highlightRange && fillLight == o.fillLight &&
           fillRange == o.fillRange && contrast == o.contrast && sharpen == o.sharpen &&
           whiteBalance == o.whiteBalance && profile == o.profile && customRed == o.customRed &&
           customBlue == o.customBlue && tint == o.tint && temperature == o.temperature;
  }
};

// One open RAW file: its LibRaw decoder, EXIF, settings and the last prepared image (16-bit RGB,
// unrotated, rows not padded).
class RawFile {
public:
  ~RawFile();
  RawFile(const RawFile &) = delete;
  RawFile &operator=(const RawFile &) = delete;

  // Null when LibRaw does not take the file.
  static std::unique_ptr<RawFile> open(const char *path);
  // True when LibRaw recognises the file (its metadata parses).
  static bool handles(const char *path);

  const RawFileExif &exif() const { return m_exif; }
  int fullWidth() const;
  int fullHeight() const;
  int preparedWidth() const { return m_width; }
  int preparedHeight() const { return m_height; }
  std::string make() const;
  std::string model() const;
  std::string lens() const;

  DevelopSettings &settings() { return m_settings; }

  bool prepareFinal();
  // Half-size development; the fast kind skips sharpening and highlight blending.
  bool preparePreview(bool highQuality);
  // useEmbedded: the file's own thumbnail when it is at least `size` on its longer side; otherwise a
  // half-size development. Both are fitted into size x size.
  bool prepareThumbnail(bool useEmbedded, int size);

  // Copies the prepared image into three sample planes with the given steps; bits 8 or 16.
  bool deliver(std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue, int pixelBytes, int rowBytes,
               int rows, int bits);

  // The white balance of the last preparation (or, before any, of the current settings).
  bool whiteBalance(int &mode, double &temperature, double &tint) const;

private:
  RawFile();
  bool develop(bool halfSize, bool fast);
  bool multipliers(double out[3], bool &valid) const;
  CameraMatrix cameraMatrix() const;
  LensShot lensShot() const;
  void fitInto(int size);
  // Moves a development still held by LibRaw into m_pixels.
  bool materialize();
  // Copies the development held by LibRaw through its output curve, rows rowBytes apart.
  bool copyDeveloped(std::uint8_t *out, std::size_t rowBytes, int bits);
  void setPixels(std::size_t samples);

  std::unique_ptr<LibRaw> m_raw;
  bool m_unpacked = false;
  RawFileExif m_exif;
  DevelopSettings m_settings;
  // The prepared samples, unless a development without further steps is still held by LibRaw, which
  // then copies it straight into the delivered block.
  std::unique_ptr<std::uint16_t[]> m_pixels;
  bool m_inLibRaw = false;
  int m_width = 0;
  int m_height = 0;
  double m_usedMultipliers[3] = {0, 0, 0};
  bool m_usedValid = false;
  // What the prepared image was made with: a repeated preparation (the 8-bit copy of a 16-bit
  // development) is served without developing again.
  int m_preparedKind = -1;
  DevelopSettings m_preparedSettings;
};
