#pragma once

#include <memory>

#include "platform/colour/colourprofile.h"

struct ImageBuffer;

// A LittleCMS transform between two RGB colour spaces for working images: 8-bit images in
// blue-green-red (3 channels, or 4 with the fourth kept as it is), 16-bit images in red-green-blue
// (3 or 4 channels). Perceptual intent. Move-only; a created transform may be applied from any thread.
class ColourTransform {
public:
  ColourTransform();
  ~ColourTransform();
  ColourTransform(ColourTransform &&other) noexcept;
  ColourTransform &operator=(ColourTransform &&other) noexcept;
  ColourTransform(const ColourTransform &) = delete;
  ColourTransform &operator=(const ColourTransform &) = delete;

  // False when a profile cannot be opened, is not RGB, or the layout is not one of the above.
  bool create(const ColourProfileRef &from, const ColourProfileRef &to, int bitsPerChannel, int channels = 3);
  bool isValid() const;
  // Transforms every row of the image in place; false when not valid or the image's layout differs.
  bool apply(ImageBuffer &image) const;
  // Transforms rows [first, end) of the image in place, from any thread; nothing is checked but the rows.
  void applyRows(ImageBuffer &image, int first, int end) const;
  // Transforms `pixelCount` pixels of the created layout from `in` to `out` (they may be the same).
  void applyPixels(const void *in, void *out, int pixelCount) const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// One-shot helper: transforms the image in place from one colour space into another.
bool transformImageColour(ImageBuffer &image, const ColourProfileRef &from, const ColourProfileRef &to);
