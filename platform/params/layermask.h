#pragma once

// The layers of a parameter set the system makes: 0 the whole image, 1 and 2 the graduated or radial
// filters, 3 the finishing layer.
constexpr int kParamLayerCount = 4;

// Where on the image a parameter layer applies. Coordinates are normalised to the image.
struct LayerMask {
  // 0 none, 1 whole image, 2 radial, 3 linear from the top, 4 linear from the bottom, 5 rounded rectangle.
  int type = 0;
  float centerX = 0.5f;
  float centerY = 0.5f;
  float width = 0.0f;
  float height = 0.0f;
  float radius = 0.0f;
  float feather = 0.5f;
  float angle = 0.0f;
  // 0 applies the layer fully, 1 not at all.
  float transparency = 0.0f;
  // Applies the layer outside the mask instead of inside.
  bool invert = false;

  // Two masks of type 0 are equal whatever their other fields: neither applies anything.
  bool operator==(const LayerMask &other) const;
  bool operator!=(const LayerMask &other) const { return !(*this == other); }
};
