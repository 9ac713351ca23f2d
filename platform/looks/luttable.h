#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 3D colour lookup table. Filled once (by reading a file, or by identity and composition) and only
// read afterwards, so one table may serve several images and threads at once.
struct LutTable {
  static constexpr int kMaxSize = 65;

  // UTF-8 path of the file the table was read from.
  std::string path;
  // Grid points per axis; 0 for an empty table.
  int size = 0;
  // The input range that the grid spans on each axis (red, green, blue).
  float domainMin[3] = {0.0f, 0.0f, 0.0f};
  float domainMax[3] = {1.0f, 1.0f, 1.0f};
  // size^3 entries of three floats (output red, green, blue); red is the slowest index, blue the fastest.
  std::vector<float> grid;

  bool isEmpty() const { return size <= 0; }
  const float *entry(int r, int g, int b) const {
    return grid.data() +
           ((static_cast<std::size_t>(r) * static_cast<std::size_t>(size) + static_cast<std::size_t>(g)) *
                static_cast<std::size_t>(size) +
            static_cast<std::size_t>(b)) *
               3;
  }
  float *entry(int r, int g, int b) {
    return const_cast<float *>(static_cast<const LutTable *>(this)->entry(r, g, b));
  }
  // Sets the size and a zeroed grid; false for a size outside 2..kMaxSize.
  bool resize(int n);
};

// The one interpolation kind the pipeline uses.
constexpr int kLutTetrahedral = 2;

// The identity mapping of n points per axis over the unit domain.
void setIdentityLut(LutTable &table, int n);

// Tetrahedral sample at a grid position (red, green, blue in grid units), clamped to the grid.
void sampleLutTetrahedral(const LutTable &table, float x, float y, float z, float out[3]);
// The table's mapping of a colour in 0..1 through its domain.
void sampleLutColour(const LutTable &table, const float colour[3], float out[3]);

// Applies look at strength percent to every entry of the composite (empty: first the identity of the
// look's size). Without a look or at strength <= 0 nothing changes; false for an empty look or a
// composite of another size, which then stays as it was.
bool composeLut(LutTable &composite, const LutTable *look, double strength);

// Maps the three colour samples of every pixel through the table at strength percent (capped at 200);
// alpha is left alone. Pixels are 3 samples, or 4 with alpha; 8-bit or 16-bit samples; blueFirst says
// the first sample of a pixel is blue. Nothing happens for no table, an empty one or strength <= 0.
void applyLut(const LutTable *table, std::uint8_t *pixels, int stride, int width, int height, bool sixteenBit,
              bool blueFirst, bool alpha, int kind, int strength);
