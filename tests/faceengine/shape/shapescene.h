#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/kit/facetestallocator.h"
#include "faceengine/module/beautymodule.h"

// Pictures and faces made up by the face-shape tests.

struct YCbCr {
  std::uint8_t y, cb, cr;
};

// An image of one of the kit's formats over its own rows; chroma samples sit at the top-left pixel of
// the pixels they cover.
struct ShapeImage {
  ShapeImage(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height);
  ShapeImage(const ShapeImage &other);
  ShapeImage &operator=(const ShapeImage &) = delete;
  std::uint8_t &luma(std::int32_t x, std::int32_t y);
  // Component 1 Cb, 2 Cr of the chroma sample that covers pixel (x, y).
  std::uint8_t &chroma(int component, std::int32_t x, std::int32_t y);
  void paint(const std::function<YCbCr(std::int32_t x, std::int32_t y)> &colour);
  bool operator==(const ShapeImage &other) const { return planes == other.planes; }
  BeautyImage image{};
  std::array<std::vector<std::uint8_t>, 3> planes;

private:
  void bind();
};

// The formats the warp renders and the eye enlargement serves.
extern const BeautyPixelFormat kWarpFormats[5];

// Fine grain: a fixed pseudo-random value in -range..range per pixel.
std::int32_t grain(std::int32_t x, std::int32_t y, std::int32_t range);

// A portrait: a grey wall with dark straight lines every 48 pixels both ways, a skin ellipse of the face
// (centre, half width, half height) with two dark eyes, all with grain.
YCbCr portraitColour(std::int32_t x, std::int32_t y, BeautyPoint centre, std::int32_t halfWidth,
                     std::int32_t halfHeight);

// A test allocator reset for one run.
struct ShapeAllocator {
  FaceTestAllocator test;
  explicit ShapeAllocator(std::uint32_t failAt = 0) { FaceTestAllocator_Init(&test, failAt); }
  FaceAllocator *get() { return FaceTestAllocator_Base(&test); }
  std::int32_t live() const { return test.liveBlocks.load(); }
};

// A face as the analysis would leave it: its box and eyes in image pixels and the roll of its eye line.
struct ShapeFaceSpec {
  std::int32_t id;
  BeautyRect rect;
  BeautyPoint eye1, eye2;
  std::int32_t eyeBox;
  std::int32_t irisRadius;
};

// A library bound to the image, its analysis size the image's scaled to at most 1024 pixels, with the
// faces added as admitted work records and analysis entries (slimming frame and iris circles).
struct ShapeLibrary {
  explicit ShapeLibrary(BeautyImage &image, std::uint32_t failAt = 0);
  ShapeLibrary(const ShapeLibrary &) = delete;
  ShapeLibrary &operator=(const ShapeLibrary &) = delete;
  BeautyFaceAnalysis &addFace(const ShapeFaceSpec &face);
  ShapeAllocator allocator;
  BeautyLibrary library{};
  std::vector<BeautyFaceWork> work;
  std::vector<BeautyFaceAnalysis> cache;

private:
  void sync();
};
