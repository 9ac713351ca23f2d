#include "faceengine/landmarks/landmarkpointmap.h"

// The network's points: 0-16 the jaw from the image-left ear over the chin (8) to the right, 17-21 and
// 22-26 the brows (image-left first, each from left to right), 27-30 the nose bridge down to its tip,
// 31-35 the nose base, 36-41 the image-left eye (36 outer corner, 37-38 upper lid, 39 inner corner,
// 40-41 lower lid from right to left), 42-47 the right eye likewise from its inner corner, 48-59 the
// outer lip from the left corner over the upper lip (49-53), the right corner (54) and back along
// the lower lip (55-59), 60-67 the inner lip.
const LandmarkPointSource LandmarkPointMap[62] = {
    // 0-5: the first (image-left) brow as a six-point outline: its upper edge from left to right and
    // the chord under its arch, so the brow moves with the first eye.
    {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {18, 20},
    // 6-11: the second brow likewise.
    {22, 22}, {23, 23}, {24, 24}, {25, 25}, {26, 26}, {23, 25},
    // 12-17: the first eye from its right (inner) corner: lower lid right to left, left corner, upper
    // lid left to right, the order the eye's shape check reads.
    {39, 39}, {40, 40}, {41, 41}, {36, 36}, {37, 37}, {38, 38},
    // 18-23: the second eye from its left (inner) corner: upper lid, right corner, lower lid.
    {42, 42}, {43, 43}, {44, 44}, {45, 45}, {46, 46}, {47, 47},
    // 24 between the eyes, 25 halfway down the bridge (the placement makes it the midpoint of 24 and
    // 26), 26 the tip, 27-31 the base from left to right.
    {27, 27}, {27, 30}, {30, 30}, {31, 31}, {32, 32}, {33, 33}, {34, 34}, {35, 35},
    // 32-43: the outer lip with the corners 32 (left) and 38, 33-37 on the upper lip, 39-43 on the
    // lower lip from right to left.
    {48, 48}, {49, 49}, {50, 50}, {51, 51}, {52, 52}, {53, 53}, {54, 54}, {55, 55}, {56, 56}, {57, 57},
    {58, 58}, {59, 59},
    // 44-46: between the lips, midway between the inner upper and inner lower lip, left to right.
    {61, 67}, {62, 66}, {63, 65},
    // 47-61: the contour in 15 points, chin 54; two pairs of the jaw's 17 points merge, one each side.
    {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 13},
    {14, 14}, {15, 15}, {16, 16},
};

void LandmarkLocator_MapNetworkPoints(const float *network68, float *out62) {
  for (int i = 0; i < 62; ++i) {
    const LandmarkPointSource &s = LandmarkPointMap[i];
    out62[2 * i] = (network68[2 * s.a] + network68[2 * s.b]) * 0.5f;
    out62[2 * i + 1] = (network68[2 * s.a + 1] + network68[2 * s.b + 1]) * 0.5f;
  }
}
