/*
 * Checks the labelling of connected mask pixels, the marking of small regions, and the 3x3
 * dilation. Labelling appends one allocated BeautyRegion per component to a circular list whose
 * head is the caller's BeautyRegionList; the caller initialises the list first and releases it
 * afterwards, also when labelling failed. The tests turn that list into a vector and compare
 * boxes, counts, masks and pixel sets, for random masks against an independent search. Marking
 * works on hand-built lists, so it needs no labelling to run first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "faceengine/kit/connectedregions.h"
#include "faceengine/kit/maskmorphology.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

constexpr std::uint8_t kValue = 254;

// A grey image with stride equal to width, where kValue pixels belong to regions and 0 is
// background. The descriptor points into this object's own vector.
struct Mask {
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> pixels;
  BeautyImage image;

  Mask(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t(w) * h, 0) {
    image = {BeautyFormat_Gray, w, h, {{std::int32_t(w), pixels.data()}, {}, {}, {}}};
  }
  void set(std::uint32_t x, std::uint32_t y) { pixels[std::size_t(y) * width + x] = kValue; }
  std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

// Walks the links until they return to the head, which is itself no region; an empty list points
// at itself and gives an empty vector. The pointers are borrowed and die when the list is
// released.
std::vector<BeautyRegion *> regionsOf(BeautyRegionList &list) {
  std::vector<BeautyRegion *> regions;
  for (BeautyRegionLinks *l = list.next; l != &list; l = l->next)
    regions.push_back(Beauty_RegionFromLinks(l));
  return regions;
}

// One labelling run together with its clean-up. The links lead back to the address of list, so the
// object must stay where it was built; a copy would also release the same regions twice.
struct Labelled {
  CountingAllocator allocator;
  BeautyRegionList list;
  FaceEngineStatus status;
  std::vector<BeautyRegion *> regions;

  explicit Labelled(const Mask &mask, const BeautyCorners *corners = nullptr) {
    Beauty_RegionListInit(&list);
    status = Beauty_FindConnectedRegions(allocator.get(), &mask.image, &list, corners, kValue);
    regions = regionsOf(list);
  }
  // Runs for failed and empty results too, so each test using this type also checks that releasing
  // the list returns every block.
  ~Labelled() {
    Beauty_RegionListRelease(allocator.get(), &list);
    EXPECT_EQ(allocator.live(), 0);
  }
};

TEST(ConnectedRegionsTest, DiagonalNeighboursAreOneRegion) {
  Mask mask(5, 5);
  mask.set(1, 1);
  mask.set(2, 2);
  Labelled result(mask);
  ASSERT_EQ(result.status, FaceStatus_Ok);
  ASSERT_EQ(result.regions.size(), 1u);
  const BeautyRegion *r = result.regions[0];
  EXPECT_EQ(r->pixelCount, 2u);
  EXPECT_TRUE(r->minX == 1 && r->minY == 1 && r->maxX == 2 && r->maxY == 2);
  // The region's mask covers its bounding box row by row: 3 marks a pixel of the region, 2 a box
  // pixel outside it. Here the two diagonal pixels leave the other two corners at 2.
  const std::uint8_t expected[4] = {3, 2, 2, 3};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(r->mask[i], expected[i]) << i;
  EXPECT_TRUE(r->pixels[0].x == 2 && r->pixels[0].y == 2) << "the fill starts at the last labelled pixel";
  EXPECT_EQ(r->live, 1);
}

// The arms meet only through row 5, so a pass from the top sees two parts that must end up as one
// region. Two arms of 5 pixels and a base of 5 give 15.
TEST(ConnectedRegionsTest, AUShapeIsOneRegion) {
  Mask mask(7, 6);
  for (std::uint32_t y = 0; y < 5; ++y) {
    mask.set(1, y);
    mask.set(5, y);
  }
  for (std::uint32_t x = 1; x <= 5; ++x)
    mask.set(x, 5);
  Labelled result(mask);
  ASSERT_EQ(result.regions.size(), 1u);
  const BeautyRegion *r = result.regions[0];
  EXPECT_EQ(r->pixelCount, 15u);
  std::int32_t boxWidth = r->maxX - r->minX + 1;
  for (std::uint32_t y = 0; y < 6; ++y)
    for (std::uint32_t x = 1; x <= 5; ++x)
      if (mask.at(x, y) == kValue) {
        // The mask index is relative to the box, so minY and minX are subtracted first and the row
        // length is the box width, not the image width.
        EXPECT_EQ(r->mask[(std::int32_t(y) - r->minY) * boxWidth + std::int32_t(x) - r->minX], 3)
            << x << "," << y;
      }
}

// The square drawn first covers rows 4 to 8 and the second rows 1 and 2. Order follows the last
// row, so the second one leads the list.
TEST(ConnectedRegionsTest, RegionsComeInTheOrderTheirLastRowsWerePassed) {
  Mask mask(12, 10);
  for (std::uint32_t y = 4; y < 9; ++y)
    for (std::uint32_t x = 1; x < 4; ++x)
      mask.set(x, y);
  for (std::uint32_t y = 1; y < 3; ++y)
    for (std::uint32_t x = 7; x < 10; ++x)
      mask.set(x, y);
  Labelled result(mask);
  ASSERT_EQ(result.regions.size(), 2u);
  EXPECT_EQ(result.regions[0]->minX, 7) << "the square that ends higher comes first";
  EXPECT_EQ(result.regions[0]->pixelCount, 6u);
  EXPECT_EQ(result.regions[1]->pixelCount, 15u);
}

TEST(ConnectedRegionsTest, NothingFoundAndBadCorners) {
  Mask mask(6, 6);
  {
    Labelled result(mask);
    EXPECT_EQ(result.status, FaceStatus_NothingFound);
    EXPECT_TRUE(Beauty_RegionListIsEmpty(&result.list));
  }
  mask.set(2, 2);
  // Corners are inclusive, so on a 6x6 mask the largest valid value is 5. In turn: x1 before x0, a
  // negative x0, x1 of 6 and y1 of 6.
  const BeautyCorners bad[] = {{3, 0, 2, 5}, {-1, 0, 3, 3}, {0, 0, 6, 5}, {0, 2, 5, 6}};
  for (const BeautyCorners &c : bad) {
    Labelled result(mask, &c);
    EXPECT_EQ(result.status, FaceStatus_BadArgument) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
  // Reversed rows are not an error as reversed columns are: the result is an empty search, even
  // though the mask has a pixel set.
  BeautyCorners noRows = {0, 4, 5, 3};
  Labelled none(mask, &noRows);
  EXPECT_EQ(none.status, FaceStatus_NothingFound);
}

// Independent labelling: breadth-first search over 8-neighbours inside the corners.
std::multiset<std::set<std::pair<int, int>>> oracleRegions(const Mask &mask, const BeautyCorners &c) {
  std::multiset<std::set<std::pair<int, int>>> regions;
  std::vector<bool> seen(mask.pixels.size(), false);
  for (int y = c.y0; y <= c.y1; ++y)
    for (int x = c.x0; x <= c.x1; ++x) {
      if (mask.at(x, y) != kValue || seen[y * mask.width + x])
        continue;
      std::set<std::pair<int, int>> region;
      std::vector<std::pair<int, int>> queue = {{x, y}};
      // Marked when queued, not when taken out, so a pixel reached from several neighbours is
      // queued once.
      seen[y * mask.width + x] = true;
      while (!queue.empty()) {
        auto [px, py] = queue.back();
        queue.pop_back();
        region.insert({px, py});
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = px + dx;
            int ny = py + dy;
            // The corner tests must come before mask.at, which does no range check. They also keep
            // the search from joining two parts through pixels outside the corners.
            if (nx < c.x0 || nx > c.x1 || ny < c.y0 || ny > c.y1 || mask.at(nx, ny) != kValue ||
                seen[ny * mask.width + nx])
              continue;
            seen[ny * mask.width + nx] = true;
            queue.push_back({nx, ny});
          }
      }
      regions.insert(region);
    }
  return regions;
}

TEST(ConnectedRegionsTest, RandomMasksMatchASearchOfTheirNeighbours) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 60; ++trial) {
    std::uint32_t w = 1 + random() % 40;
    std::uint32_t h = 1 + random() % 30;
    Mask mask(w, h);
    // Between 20 and 69 percent of the pixels are set, which ranges from scattered small regions
    // to large merged ones.
    unsigned density = 20 + random() % 50;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        if (random() % 100 < density)
          mask.set(x, y);
    BeautyCorners corners = {0, 0, std::int32_t(w) - 1, std::int32_t(h) - 1};
    // Leaves out the first column, the first two rows and the last column, so regions that cross
    // those edges are cut. The size condition keeps the corners in order.
    if (trial % 3 == 0 && w > 4 && h > 4)
      corners = {1, 2, std::int32_t(w) - 2, std::int32_t(h) - 1};
    Labelled result(mask, &corners);
    auto expected = oracleRegions(mask, corners);
    std::multiset<std::set<std::pair<int, int>>> found;
    for (const BeautyRegion *r : result.regions) {
      std::set<std::pair<int, int>> pixels;
      for (std::uint32_t i = 0; i < r->pixelCount; ++i) {
        const BeautyRegionPixel &p = r->pixels[i];
        pixels.insert({p.x, p.y});
        EXPECT_TRUE(p.x >= r->minX && p.x <= r->maxX && p.y >= r->minY && p.y <= r->maxY);
      }
      // The set drops duplicates, so a pixel listed twice would make it smaller than pixelCount.
      EXPECT_EQ(pixels.size(), r->pixelCount) << "each pixel once";
      found.insert(pixels);
    }
    ASSERT_EQ(found, expected) << "trial " << trial << " " << w << "x" << h;
    EXPECT_EQ(result.status, expected.empty() ? FaceStatus_NothingFound : FaceStatus_Ok);
  }
}

TEST(ConnectedRegionsTest, EveryAllocationFailureLeavesOnlyWhatTheCallerReleases) {
  Mask mask(16, 12);
  std::mt19937 random(3);
  for (auto &p : mask.pixels)
    p = random() % 3 == 0 ? kValue : 0;
  BeautyRegionList list;
  expectEveryAllocationFailure(
      [&](FaceAllocator *a) {
        // Initialised inside the attempt, so each one starts from an empty list and never follows
        // links to regions already released.
        Beauty_RegionListInit(&list);
        return Beauty_FindConnectedRegions(a, &mask.image, &list, nullptr, kValue);
      },
      [&](FaceAllocator *a) { Beauty_RegionListRelease(a, &list); });
}

// A list of regions with the given pixel counts, as the labelling leaves them.
struct RegionSet {
  BeautyRegionList list;
  std::vector<BeautyRegion> records;
  explicit RegionSet(std::vector<std::uint32_t> counts) : records(counts.size()) {
    Beauty_RegionListInit(&list);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      records[i] = {};
      records[i].pixelCount = counts[i];
      records[i].live = 1;
      BeautyRegionLinks *l = &records[i].links;
      // Appends before the head, which keeps the order of counts. For the first record
      // list.previous is the head itself, so the third assignment sets list.next; this relies on
      // the list having been initialised.
      l->previous = list.previous;
      l->next = &list;
      list.previous->next = l;
      list.previous = l;
    }
  }
};

TEST(MarkSmallRegionsTest, KeepsTheLargeAndDropsTheRest) {
  RegionSet set({10, 50, 5});
  // The limit is strict: a region of exactly 10 pixels is dropped, and only the one of 50 is kept.
  EXPECT_EQ(Beauty_MarkSmallRegions(&set.list, 10), FaceStatus_Ok);
  EXPECT_TRUE(set.records[1].live == 1 && set.records[1].kept == 1);
  EXPECT_TRUE(set.records[0].live == 0 && set.records[2].live == 0);

  RegionSet none({10, 50, 5});
  // With 50 as the limit no region is larger, and the call then leaves live and kept untouched
  // instead of dropping everything.
  EXPECT_EQ(Beauty_MarkSmallRegions(&none.list, 50), FaceStatus_NothingFound);
  for (const BeautyRegion &r : none.records)
    EXPECT_TRUE(r.live == 1 && r.kept == 0);

  RegionSet empty({});
  // An empty or null list is a success, unlike a list in which no region is large enough.
  EXPECT_EQ(Beauty_MarkSmallRegions(&empty.list, 0), FaceStatus_Ok);
  EXPECT_EQ(Beauty_MarkSmallRegions(nullptr, 0), FaceStatus_Ok);
}

TEST(DilateTest, GrowsAPixelAndShrinksASquare) {
  CountingAllocator allocator;
  std::vector<std::uint8_t> dot(5 * 5, 0);
  // A corner pixel, whose neighbourhood is cut to 2x2, and an inner one at (3, 2), which grows to
  // columns 2 to 4 and rows 1 to 3.
  dot[0] = kValue;
  dot[2 * 5 + 3] = kValue;
  std::vector<std::uint8_t> grown(dot.size());
  ASSERT_EQ(Beauty_DilateValue3x3(allocator.get(), dot.data(), 5, 5, grown.data(), kValue, 0), FaceStatus_Ok);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      bool nearCorner = x <= 1 && y <= 1;
      bool nearDot = x >= 2 && x <= 4 && y >= 1 && y <= 3;
      EXPECT_EQ(grown[y * 5 + x], (nearCorner || nearDot) ? kValue : 0) << x << "," << y;
    }

  // In place: value 0 over background 254 erodes the square.
  std::vector<std::uint8_t> square(9 * 9, 0);
  for (int y = 2; y < 7; ++y)
    for (int x = 2; x < 7; ++x)
      square[y * 9 + x] = kValue;
  // Source and result are the same buffer, so pixels already rewritten must not feed their
  // neighbours. The square spans 2 to 6; its outer ring touches a 0 and becomes 0, leaving 3 to 5.
  ASSERT_EQ(Beauty_DilateValue3x3(allocator.get(), square.data(), 9, 9, square.data(), 0, kValue),
            FaceStatus_Ok);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(square[y * 9 + x], (x >= 3 && x <= 5 && y >= 3 && y <= 5) ? kValue : 0) << x << "," << y;
  EXPECT_EQ(allocator.live(), 0);

  std::vector<std::uint8_t> before = square;
  // The first allocation fails, and in place that must happen before any pixel is written.
  CountingAllocator failing(1);
  EXPECT_EQ(Beauty_DilateValue3x3(failing.get(), square.data(), 9, 9, square.data(), kValue, 0),
            FaceStatus_OutOfMemory);
  EXPECT_EQ(square, before);
  EXPECT_EQ(Beauty_DilateValue3x3(allocator.get(), nullptr, 9, 9, square.data(), kValue, 0),
            FaceStatus_BadArgument);
}

} // namespace
