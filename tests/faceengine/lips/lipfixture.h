#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/module/beautymodule.h"

// Generated mouths, photos and a bare library for the mouth features' tests.

struct Colour {
  std::uint8_t y, cb, cr;
};

// An allocator that puts guard bytes on both sides of every block and checks them when the block is
// freed, so a write past either end of a buffer is counted; it can also fail its N-th allocation.
struct GuardAllocator {
  GuardAllocator();
  FaceAllocator base;
  std::uint32_t failAt = 0;
  std::uint32_t allocations = 0;
  std::int32_t live = 0;
  std::int32_t damaged = 0;
};

// A mouth drawn on skin: lips between parabolic outer contours, an opening of teeth between parabolic
// inner contours (none when opening is 0), turned by angle degrees about its centre; the face's eyes
// lie eyeDistance apart above it, where a face's eyes would be.
struct MouthScene {
  double cx = 0, cy = 0;
  double eyeDistance = 100;
  double angle = 0;
  // Fractions of the eye distance.
  double halfWidth = 0.42, upperLip = 0.13, lowerLip = 0.15, opening = 0.05;
  Colour skin{150, 110, 150};
  Colour lip{105, 112, 178};
  Colour teeth{185, 112, 142};
  // Amplitude of a fine luma texture on the lips.
  std::int32_t lipTexture = 0;

  enum Part { Skin, Lip, Teeth };
  // What the photo shows at (x, y).
  Part partAt(double x, double y) const;
  Colour colourAt(std::int32_t x, std::int32_t y) const;
  // A pixel well inside a part, at upright position (u, v) in fractions of the half width and the lip
  // heights from the centre.
  VTL_POINT at(double u, double v) const;
  // 250 landmarks with the lip contours (32-43, 62-67) set.
  std::vector<VTL_POINT> landmarks() const;
  BeautyRect eyeBox(int which) const;
  BeautyRect faceRect() const;
};

// A photo in one of the kit's YCbCr formats over its own buffer.
struct LipPhoto {
  LipPhoto(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height,
           const std::function<Colour(std::int32_t, std::int32_t)> &paint);
  LipPhoto(const LipPhoto &) = delete;
  LipPhoto &operator=(const LipPhoto &) = delete;
  Colour at(std::int32_t x, std::int32_t y) const;
  // True when no byte of a pixel outside the rectangle differs from before.
  bool sameOutside(const std::vector<std::uint8_t> &before, const BeautyRect &rect) const;
  std::vector<std::uint8_t> bytes;
  BeautyImage image{};
};

// The photo painted with the scenes (later scenes over earlier ones, skin elsewhere).
std::function<Colour(std::int32_t, std::int32_t)> paintScenes(const std::vector<MouthScene> &scenes);

// A library bound to the photo at an analysis size equal to its own; every scene becomes an active,
// prepared work record with its landmarks and eye boxes, and an analysis entry with its id.
struct LipRig {
  LipRig(BeautyImage *photo, const std::vector<MouthScene> &scenes);
  ~LipRig();
  LipRig(const LipRig &) = delete;
  LipRig &operator=(const LipRig &) = delete;
  // Fills each entry's mouth lines with the face analysis; false when one finds none.
  bool analyseMouths();
  GuardAllocator allocator;
  BeautyLibrary library{};
  std::vector<std::vector<VTL_POINT>> points;
  std::vector<BeautyFaceWork> work;
  std::vector<BeautyFaceAnalysis> cache;
};

// The rectangle of the lip features for a scene.
BeautyRect lipRect(const LipRig &rig, std::int32_t face);
