#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/kit/facetestallocator.h"
#include "faceengine/module/beautymodule.h"

// Generated faces for the eye features: a photo of skin with painted eyes (sclera, iris, pupil and a
// dark lash line), the landmarks of both eyes, and a library object bound to the photo with one work
// record per face. The analysis size equals the photo unless a test sets it.

struct EyePicture {
  EyePicture(std::uint32_t width, std::uint32_t height, std::uint8_t luma = 160,
             BeautyPixelFormat format = BeautyFormat_Planar420);
  ~EyePicture();
  EyePicture(const EyePicture &) = delete;
  EyePicture &operator=(const EyePicture &) = delete;

  std::uint8_t luma(std::int32_t x, std::int32_t y) const;
  void setLuma(std::int32_t x, std::int32_t y, std::uint8_t value);
  // Every byte of every plane, to compare whole pictures.
  std::vector<std::uint8_t> bytes() const;
  // The positions whose luma differs from the other picture's bytes (same size and format).
  std::vector<std::pair<std::int32_t, std::int32_t>> changedLuma(const std::vector<std::uint8_t> &before) const;

  BeautyImage image{};
};

struct EyeFace {
  // Centres of the first (image-left) and second eye, and the corner-to-corner eye width.
  VTL_POINT eye1;
  VTL_POINT eye2;
  std::int32_t eyeWidth;
  // Degrees the face leans (the eye line turned about its midpoint).
  std::int32_t tilt = 0;
  std::int32_t irisLuma = 60;
};

// The 250 landmarks of a face: 12-23 on the eyes, the rest 0.
std::vector<VTL_POINT> eyeLandmarks(const EyeFace &face);

struct EyeScene {
  EyeScene(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format = BeautyFormat_Planar420,
           std::uint8_t skin = 160);
  ~EyeScene();
  EyeScene(const EyeScene &) = delete;
  EyeScene &operator=(const EyeScene &) = delete;

  // Paints the face's eyes and adds its work record (active, prepared, eye boxes, landmarks) and, when
  // analysed, its analysis cache entry with both irises found.
  BeautyFaceWork &addFace(const EyeFace &face, bool analysed = true);
  // The caller's face records as the driver receives them (photo pixels).
  std::vector<BeautyFace> faces() const;

  FaceTestAllocator allocator;
  EyePicture picture;
  BeautyLibrary library{};
  std::vector<BeautyFaceWork> work;
  std::vector<std::unique_ptr<std::vector<VTL_POINT>>> landmarks;
  std::vector<BeautyFaceAnalysis> cache;
  std::vector<EyeFace> eyes;

private:
  void rebind();
};

// Eyeshadow on at full level in the given style, all three layers one green.
void shadowOn(BeautyConfigState &config, std::int32_t type);

// The eye boxes of a face as squares of the eye width around the eye centres.
BeautyRect eyeBox(VTL_POINT centre, std::int32_t width);
