#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "faceengine/kit/facetestallocator.h"
#include "faceengine/module/beautymodule.h"

// Generated photos and a bare library for the skin features' tests.

struct Colour {
  std::uint8_t y, cb, cr;
};

// A photo in one of the six skin formats over its own buffer, painted from a colour per pixel (the
// chroma of a subsampled pair or block from its top-left pixel).
struct TestPhoto {
  TestPhoto(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height,
            const std::function<Colour(std::int32_t x, std::int32_t y)> &paint);
  TestPhoto(const TestPhoto &) = delete;
  TestPhoto &operator=(const TestPhoto &) = delete;
  Colour at(std::int32_t x, std::int32_t y) const;
  std::vector<std::uint8_t> bytes;
  BeautyImage image{};
};

// Skin with a fine texture inside the ellipse, a blue background outside.
struct SkinScene {
  struct Ellipse {
    std::int32_t cx, cy, rx, ry;
  };
  std::vector<Ellipse> skin;
  Colour background{80, 170, 120};
  Colour tone{150, 110, 155};
  // The chroma texture's amplitude (the luma's is 8).
  int chromaNoise = 2;
  Colour operator()(std::int32_t x, std::int32_t y) const;
};

// A library bound to the photo with the analysis size equal to the photo's and a working size of at
// most 320 pixels; faces (rectangles in photo pixels) become valid work records with two eye boxes.
struct SkinRig {
  SkinRig(BeautyImage *photo, const std::vector<BeautyRect> &faces);
  SkinRig(const SkinRig &) = delete;
  SkinRig &operator=(const SkinRig &) = delete;
  FaceTestAllocator allocator{};
  BeautyLibrary library{};
  std::vector<BeautyFaceWork> work;
  std::int32_t liveBlocks() const { return allocator.liveBlocks.load(); }
};

// The mean luma over a rectangle of the photo.
double meanLuma(const TestPhoto &photo, const BeautyRect &rect);

// Runs a feature on two libraries on two threads at once and on two more one after the other, over
// photos in two formats painted alike; every run must succeed and the concurrent photos must come out
// byte for byte as the sequential ones.
void expectThreadedRunsMatchSequential(BeautyPixelFormat first, BeautyPixelFormat second, std::uint32_t width,
                                       std::uint32_t height,
                                       const std::function<Colour(std::int32_t x, std::int32_t y)> &paint,
                                       const BeautyRect &face, const std::function<void(BeautyLibrary &)> &configure,
                                       FaceEngineStatus (*feature)(BeautyLibrary *));
