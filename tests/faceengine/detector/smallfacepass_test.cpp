#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/smallfacepass.h"
#include "faceengine/kit/faceallocator.h"
#include "tests/faceengine/detector/smallfacepicture.h"

namespace {

// Two faces of 36 and 40 pixels on a 1200 x 900 picture, which a 320-pixel working copy shows at 10 and
// 11 pixels, below its smallest window.
struct Pasted {
  int n, left, top, side;
};
const Pasted kFaces[] = {{1, 300, 200, 46}, {1, 820, 560, 40}};

SmallFacePlanes picture(bool withFaces) {
  SmallFacePlanes p(1200, 900, 5);
  for (const Pasted &f : kFaces)
    if (withFaces)
      p.paste(SmallFacePlanes::crop(VTL_FACE_CROP_DIR, f.n), f.left, f.top, f.side);
  return p;
}

SmallFacePicture view(const SmallFacePlanes &p) {
  return {p.y.data(),  p.width,     p.height, p.width, p.cb.data(),
          p.cr.data(), p.width / 2, nullptr,  nullptr, nullptr};
}

bool holds(const Pasted &f, const DetectorRegion &box) {
  const int cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  return cx >= f.left && cx < f.left + f.side && cy >= f.top && cy < f.top + f.side &&
         box.width >= f.side / 2 && box.width <= 2 * f.side;
}

std::vector<SmallFace> find(const SmallFacePlanes &p, const DetectorRegion *known = nullptr,
                            int knownCount = 0) {
  const SmallFacePicture v = view(p);
  std::vector<SmallFace> out(16);
  const std::int32_t n = FaceDetector_FindSmallFaces(FaceAllocator_Builtin(), &v, 24, 48, known, knownCount,
                                                     out.data(), std::int32_t(out.size()));
  EXPECT_GE(n, 0);
  out.resize(std::size_t(std::max(0, n)));
  return out;
}

TEST(SmallFacePass, FindsFacesBelowTheWorkingCopysSmallestWindow) {
  ASSERT_EQ(SmallFacePlanes::crop(VTL_FACE_CROP_DIR, 1).size(), 112u * 112u * 3u);
  const SmallFacePlanes p = picture(true);
  const std::vector<SmallFace> faces = find(p);
  ASSERT_EQ(faces.size(), 2u);
  for (const Pasted &f : kFaces) {
    int holding = 0;
    for (const SmallFace &face : faces)
      holding += holds(f, face.box);
    EXPECT_EQ(holding, 1) << "face " << f.n;
  }
}

TEST(SmallFacePass, LeavesKnownFacesAndFindsNoneInTexture) {
  const SmallFacePlanes p = picture(true);
  const DetectorRegion known = {kFaces[0].left - 4, kFaces[0].top - 4, kFaces[0].side + 8,
                                kFaces[0].side + 8};
  const std::vector<SmallFace> faces = find(p, &known, 1);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_TRUE(holds(kFaces[1], faces[0].box));

  // The same texture without faces, with skin-coloured patches of face size on it.
  SmallFacePlanes bare = picture(false);
  for (int k = 0; k < 6; ++k)
    for (int v = 0; v < 20; ++v)
      for (int u = 0; u < 20; ++u) {
        const std::size_t c = std::size_t(100 + 60 * k + v) * 600 + std::size_t(60 + 80 * k + u);
        bare.cb[c] = 110;
        bare.cr[c] = 150;
      }
  EXPECT_TRUE(find(bare).empty());
}

// A face tilted by 30 degrees, beyond what the upright frontal model takes, of 26 and 30 pixels: found,
// with a roll of its side.
TEST(SmallFacePass, FindsTiltedFaces) {
  struct Case {
    double degrees;
    int side;
  };
  for (const Case c : {Case{-30, 26}, Case{30, 30}}) {
    SmallFacePlanes p(1200, 900, 5);
    const Pasted f = {1, 500, 400, c.side};
    p.paste(SmallFacePlanes::turned(SmallFacePlanes::crop(VTL_FACE_CROP_DIR, f.n), c.degrees), f.left, f.top,
            f.side);
    const std::vector<SmallFace> faces = find(p);
    ASSERT_EQ(faces.size(), 1u) << c.degrees;
    EXPECT_TRUE(holds(f, faces[0].box)) << c.degrees;
    EXPECT_GT(faces[0].roll * c.degrees, 0) << c.degrees;
  }
}

// The luma of a picture handed out by regions and its chroma by rows, each checked to lie inside it.
struct RegionReader {
  const SmallFacePlanes *planes;
  std::int64_t area = 0;
  int chromaRows = 0;
  bool outside = false;

  static void chroma(void *context, std::int32_t y, std::uint8_t *cb, std::uint8_t *cr) {
    auto *reader = static_cast<RegionReader *>(context);
    const SmallFacePlanes &p = *reader->planes;
    ++reader->chromaRows;
    if (y < 0 || y >= p.height / 2) {
      reader->outside = true;
      return;
    }
    std::copy_n(p.cb.data() + std::size_t(y) * (p.width / 2), p.width / 2, cb);
    std::copy_n(p.cr.data() + std::size_t(y) * (p.width / 2), p.width / 2, cr);
  }

  static void read(void *context, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                   std::uint8_t *out) {
    auto *reader = static_cast<RegionReader *>(context);
    const SmallFacePlanes &p = *reader->planes;
    reader->area += std::int64_t(w) * h;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > p.width || y + h > p.height) {
      reader->outside = true;
      return;
    }
    for (int v = 0; v < h; ++v)
      std::copy_n(p.y.data() + std::size_t(y + v) * p.width + x, w, out + std::size_t(v) * w);
  }
};

// Without its planes the pass reads the luma around its marks only and the chroma a row at a time, and
// finds what it finds with the whole planes: faces at the edges and corners, where the turned crops reach
// beyond the picture, and tilted ones, whose turned rows sample beyond the upright crop.
TEST(SmallFacePass, FindsTheSameFacesReadingTheLumaByRegions) {
  struct Case {
    const char *name;
    double degrees;
    int side, left, top;
  };
  const Case cases[] = {
      {"top left corner", 0, 46, 12, 10},
      {"bottom right corner, tilted", 30, 30, 1150, 850},
      {"left edge, tilted the other way", -30, 26, 8, 450},
      {"bottom edge", 0, 40, 600, 850},
      {"right edge", 0, 40, 1150, 300},
      {"inside, tilted", 30, 30, 500, 400},
  };
  int found = 0;
  for (const Case &c : cases) {
    SmallFacePlanes p(1200, 900, 5);
    p.paste(SmallFacePlanes::turned(SmallFacePlanes::crop(VTL_FACE_CROP_DIR, 1), c.degrees), c.left, c.top,
            c.side);
    const std::vector<SmallFace> whole = find(p);
    RegionReader reader{&p};
    SmallFacePicture byRegions = view(p);
    byRegions.luma = byRegions.cb = byRegions.cr = nullptr;
    byRegions.stride = byRegions.chromaStride = 0;
    byRegions.readLuma = &RegionReader::read;
    byRegions.readChroma = &RegionReader::chroma;
    byRegions.context = &reader;
    std::vector<SmallFace> parts(16);
    const std::int32_t n = FaceDetector_FindSmallFaces(FaceAllocator_Builtin(), &byRegions, 24, 48, nullptr,
                                                       0, parts.data(), std::int32_t(parts.size()));
    ASSERT_GE(n, 0) << c.name;
    parts.resize(std::size_t(n));
    EXPECT_FALSE(reader.outside) << c.name;
    EXPECT_GT(reader.chromaRows, 0) << c.name;
    EXPECT_LT(reader.area, std::int64_t(p.width) * p.height / 4) << c.name;
    ASSERT_EQ(parts.size(), whole.size()) << c.name;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      const DetectorRegion &a = whole[i].box, &b = parts[i].box;
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
                  whole[i].score == parts[i].score && whole[i].roll == parts[i].roll)
          << c.name << " face " << i;
    }
    found += int(whole.size());
  }
  // The cases confirm faces, so the regions were read and searched.
  EXPECT_GE(found, 3);
}

// Skin blobs by counting each window's and each ring's skin pixels one by one, merged as the pass merges
// them: what the pass must find, however it keeps its sums.
std::vector<SmallFaceBlob> countedSkinBlobs(const SmallFacePlanes &p, int smallest, int largest) {
  const int w = p.width / 2, h = p.height / 2;
  auto skin = [&](int x, int y) {
    const std::uint8_t cb = p.cb[std::size_t(y) * w + x], cr = p.cr[std::size_t(y) * w + x];
    return cb >= 77 && cb <= 127 && cr >= 133 && cr <= 173;
  };
  auto count = [&](int x0, int y0, int x1, int y1) {
    std::int64_t c = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        c += skin(x, y);
    return c;
  };
  std::vector<SmallFaceBlob> blobs;
  for (int n = std::max(4, smallest / 2); n <= largest / 2 && n < std::min(w, h);
       n = std::max(n + 1, n * 6 / 5)) {
    const int step = std::max(2, n / 4), r = n / 2;
    const std::int64_t area = std::int64_t(n) * n;
    for (int y = 0; y + n <= h; y += step)
      for (int x = 0; x + n <= w; x += step) {
        const std::int64_t inside = count(x, y, x + n, y + n);
        if (20 * inside < 9 * area)
          continue;
        const int ox0 = std::max(0, x - r), oy0 = std::max(0, y - r);
        const int ox1 = std::min(w, x + n + r), oy1 = std::min(h, y + n + r);
        const std::int64_t around = count(ox0, oy0, ox1, oy1) - inside;
        const std::int64_t ring = std::int64_t(ox1 - ox0) * (oy1 - oy0) - area;
        if (ring <= 0 || 20 * around > 7 * ring)
          continue;
        const SmallFaceBlob window = {DetectorRegion{2 * x, 2 * y, 2 * n, 2 * n},
                                      std::int32_t(inside * 1000 / area - around * 1000 / ring)};
        bool joined = false;
        for (auto g = blobs.rbegin(); g != blobs.rend() && !joined; ++g) {
          const DetectorRegion &a = g->box, &b = window.box;
          const std::int64_t ox = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
          const std::int64_t oy = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
          joined = ox > 0 && oy > 0 && 10 * ox * oy > 4 * std::int64_t(a.width) * a.height &&
                   10 * ox * oy > 4 * std::int64_t(b.width) * b.height;
          if (joined && window.contrast > g->contrast)
            *g = window;
        }
        if (!joined && blobs.size() < SmallFaceMaxBlobs)
          blobs.push_back(window);
      }
  }
  return blobs;
}

// Skin patches of many sizes all over a picture many times the height of the rows the largest window
// and its ring span, down to its bottom edge: the pass finds the blobs that counting finds, in order.
// Also with a skin field of more pixels than a 16-bit sum holds, and with windows too large for one.
TEST(SmallFacePass, SkinBlobsAreThoseTheWindowsHold) {
  struct Case {
    const char *name;
    int smallest, largest;
    bool field;
    std::size_t atLeast;
  };
  for (const Case c :
       {Case{"patches", 24, 72, false, 40}, Case{"patches on a wide skin field", 24, 72, true, 40},
        Case{"windows past 254 pixels", 200, 320, true, 2}}) {
    SmallFacePlanes p(1200, 900, 7);
    const int w = p.width / 2, h = p.height / 2;
    auto paint = [&](int left, int top, int side, int tall) {
      for (int v = top; v < top + tall; ++v)
        for (int u = left; u < left + side; ++u) {
          p.cb[std::size_t(v) * w + u] = 110;
          p.cr[std::size_t(v) * w + u] = 150;
        }
    };
    // A field in one corner and a square on its own, as large as the largest windows.
    if (c.field) {
      paint(0, 0, 400, 250);
      paint(430, 280, 150, 150);
    }
    std::mt19937 random(11);
    for (int k = 0; k < 90; ++k) {
      const int side = 8 + int(random() % 30), tall = side - 3 + int(random() % 7);
      // The last few reach the bottom edge.
      const int left = int(random() % unsigned(w - side));
      const int top = k < 80 ? int(random() % unsigned(h - tall)) : h - tall;
      paint(left, top, side, tall);
    }
    const SmallFacePicture v = view(p);
    std::vector<SmallFaceBlob> blobs(SmallFaceMaxBlobs);
    const std::int32_t n =
        FaceDetector_FindSkinBlobs(FaceAllocator_Builtin(), &v, c.smallest, c.largest, blobs.data());
    ASSERT_GE(n, 0) << c.name;
    blobs.resize(std::size_t(n));
    const std::vector<SmallFaceBlob> counted = countedSkinBlobs(p, c.smallest, c.largest);
    EXPECT_GE(counted.size(), c.atLeast) << c.name;
    ASSERT_EQ(blobs.size(), counted.size()) << c.name;
    for (std::size_t i = 0; i < blobs.size(); ++i) {
      const DetectorRegion &a = blobs[i].box, &b = counted[i].box;
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
                  blobs[i].contrast == counted[i].contrast)
          << c.name << " blob " << i;
    }
  }
}

TEST(SmallFacePass, RefusesBadArguments) {
  const SmallFacePlanes p = picture(false);
  const SmallFacePicture good = view(p);
  SmallFacePicture noLuma = good, narrowStride = good;
  noLuma.luma = nullptr;
  narrowStride.stride = good.width - 1;
  SmallFace out[4];
  struct Case {
    const char *name;
    const SmallFacePicture *picture;
    std::int32_t smallest, largest, knownCount;
    SmallFace *out;
  };
  const Case cases[] = {
      {"no picture", nullptr, 24, 48, 0, out},
      {"no luma", &noLuma, 24, 48, 0, out},
      {"stride below the width", &narrowStride, 24, 48, 0, out},
      {"no smallest", &good, 0, 48, 0, out},
      {"largest below smallest", &good, 24, 20, 0, out},
      {"known faces missing", &good, 24, 48, 2, out},
      {"no output", &good, 24, 48, 0, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FaceDetector_FindSmallFaces(FaceAllocator_Builtin(), c.picture, c.smallest, c.largest, nullptr,
                                          c.knownCount, c.out, 4),
              -4)
        << c.name;
}

// The small-face kind and its pre-check read their boxes inside the 14-pixel window in every geometry,
// at its own scale and at the one below it, where blocks may shrink but never reach outside.
TEST(SmallFaceKind, BoxesStayInsideTheWindow) {
  const CascadeModelTables *tables = FaceDetector_BuiltinModels();
  const CascadeModel *models[2] = {&FaceDetector_SmallPreCheckModels[0], &FaceDetector_SmallModels[1]};
  for (int o : {0, 6, 12, 18})
    for (int v = 0; v < 2; ++v)
      ASSERT_EQ(tables->slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, v, 14)], models[v]);
  for (const CascadeModel *model : models) {
    ASSERT_EQ(model->modelNumber, 7);
    const CascadeStage &stage = model->stages[0];
    std::int32_t previous = 0;
    for (std::int32_t i = 0; i < stage.recordCount; ++i) {
      const auto *r = reinterpret_cast<const BoxClassifier *>(
          static_cast<const std::uint8_t *>(stage.records) + std::ptrdiff_t(i) * stage.recordSize);
      EXPECT_GE(r->threshold, previous) << i;
      previous = r->threshold;
      for (int geometry = 0; geometry < EvaluatorGeometryCount; ++geometry)
        for (std::int32_t scale : {951, 1024, 1317}) {
          FeatureBlock blocks[FeatureMaxBlocks];
          const int n = FaceDetector_BoxBlocks(geometry, scale, 14, r, blocks);
          ASSERT_GT(n, 0) << i;
          const int window = (scale * 14) >> 10;
          for (int b = 0; b < n; ++b) {
            EXPECT_GE(blocks[b].x0, 0) << i << " geometry " << geometry;
            EXPECT_GE(blocks[b].y0, 0) << i << " geometry " << geometry;
            EXPECT_LE(blocks[b].x1, window) << i << " geometry " << geometry << " scale " << scale;
            EXPECT_LE(blocks[b].y1, window) << i << " geometry " << geometry << " scale " << scale;
          }
        }
    }
    EXPECT_EQ(previous, model->finalThreshold);
  }
}

} // namespace

// The squared sums kept modulo 2^32 must give every window's whole sum up to the widest narrow window,
// where the span a sum allows is widest: half the pixels 0 and half 255 spread the most.
TEST(SmallFacePass, WindowSquaresComeWholeFrom32Bits) {
  std::mt19937 random(7);
  for (const std::int64_t n : {std::int64_t(22), std::int64_t(100), std::int64_t(363), std::int64_t(511),
                               std::int64_t(SmallFaceNarrowSquaresWindow)}) {
    const std::int64_t area = n * n;
    // Pixel counts at 255, at 0 and at a middle value v; the rest at v too.
    struct Mix {
      std::int64_t high, low, v;
    };
    std::vector<Mix> mixes = {{0, 0, 0},
                              {area, 0, 0},
                              {0, 0, 255},
                              {area / 2, area - area / 2, 0},
                              {area / 4, 3 * area / 4, 0},
                              {3 * area / 4, area / 4, 0},
                              {1, area - 1, 0},
                              {area - 1, 1, 0},
                              {0, 0, 128},
                              {area / 2, 0, 1}};
    for (int k = 0; k < 20; ++k) {
      const std::int64_t high = std::int64_t(random() % std::uint64_t(area + 1));
      const std::int64_t low = std::int64_t(random() % std::uint64_t(area - high + 1));
      mixes.push_back({high, low, std::int64_t(random() % 256)});
    }
    for (const Mix &m : mixes) {
      const std::int64_t rest = area - m.high - m.low;
      const std::int64_t sum = 255 * m.high + m.v * rest;
      const std::int64_t squares = 255 * 255 * m.high + m.v * m.v * rest;
      EXPECT_EQ(FaceDetector_WindowSquares(std::uint32_t(squares), sum, area), squares)
          << "n " << n << " high " << m.high << " low " << m.low << " v " << m.v;
    }
  }
}
