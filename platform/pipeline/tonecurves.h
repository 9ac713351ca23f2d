#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/params/vtlparams.h"

// 256-entry tone tables: entry i is the output for input i.
using ToneTable = std::array<std::uint8_t, 256>;

// Curve kinds of buildToneCurve.
namespace ToneCurveKind {
constexpr int Exposure = 1;
constexpr int Contrast = 2;
constexpr int Blacks = 3;
constexpr int Shadows = 4;
constexpr int Highlights = 5;
constexpr int Whites = 6;
} // namespace ToneCurveKind

// The pixels a tone table acts on: 3 samples per pixel, or 4 with alpha (never changed).
struct TonePicture {
  std::uint8_t *pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool sixteenBit = false;
  bool alpha = false;
};

struct CurvePoint {
  float x;
  float y;
};

ToneTable identityToneTable();
// Exposure is a power curve; the other kinds are Bezier curves shaped by amount (0..100), blended
// towards the identity for levels inside -99..99.
ToneTable buildToneCurve(int kind, int level, int amount);
// The finishing curves the record switches on, composed in their fixed order.
ToneTable finishingCurveTable(const VTLParams &record, int highlightsAmount);
void applyToneCurve(const TonePicture &picture, const ToneTable &table);
// The 16-bit form of a table: each segment runs linearly between two entries scaled by 256.
std::vector<std::uint16_t> expandCurve16(const ToneTable &table);
// The pre-exposure step for a stored value in twentieths of a stop (positive darkens). Values that
// round to 0 stops (-19..19) leave the picture as it is.
bool applyPreExposure(const TonePicture &picture, int storedValue);
bool applyFinishingCurves(const TonePicture &picture, int exposure, int contrast, int shadows, int blacks,
                          int whites, int highlights);
// Overwrites the table from a one-pixel drawing of the curve in a 256 x 256 raster (y is the output).
void rasterizeBezierCurve(ToneTable &table, CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3);
