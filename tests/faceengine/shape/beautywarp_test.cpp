/*
 * Checks a warp's list of deformations, its weight tables, its mesh and the source area it asks
 * for. The fixture gives each of its tests a new warp for a 1000 x 800 image with 50 x 40 nodes
 * and confirms afterwards that nothing stays allocated. Tests fill the list through the warp's
 * operations table, bring the mesh or the extents up to date and then read the warp's fields
 * directly. Mesh positions and extents count in 1/256 pixel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "faceengine/shape/beautywarp.h"
#include "faceengine/shape/warpbounds.h"
#include "tests/faceengine/shape/shapescene.h"

namespace {

struct WarpFixture : ::testing::Test {
  void SetUp() override { warp = Beauty_WarpCreate(allocator.get(), 1000, 800, 50, 40); }
  void TearDown() override {
    Beauty_WarpDestroy(warp);
    EXPECT_EQ(allocator.live(), 0);
  }
  // Walks the list forward and checks on the way that each successor points back; the last record
  // has none and is compared with itself.
  std::vector<std::int32_t> ids() const {
    std::vector<std::int32_t> out;
    for (const BeautyDeformation *d = warp->deformations; d; d = d->next) {
      out.push_back(d->id);
      EXPECT_EQ(d->next ? d->next->previous : d, d) << "links agree";
    }
    return out;
  }
  static BeautyDeformationSpec circle(std::int32_t radius) { return {3, 500, 400, radius, 0, 0, 0, -45}; }
  ShapeAllocator allocator;
  BeautyWarp *warp = nullptr;
};

TEST_F(WarpFixture, DeformationsKeepTheirIdsAndOrderThroughTheOperations) {
  const BeautyWarpOperations &op = *warp->operations;
  const BeautyDeformationSpec small = circle(5);
  // On an empty list even the selectors for the first and last record find nothing, so these calls
  // must come before the first add.
  EXPECT_EQ(op.updateDeformation(warp, BeautyWarp_SelectLast, &small), FaceStatus_NothingFound);
  EXPECT_EQ(op.removeDeformation(warp, BeautyWarp_SelectFirst, nullptr), FaceStatus_NothingFound);
  EXPECT_EQ(op.addDeformation(nullptr, &small, nullptr), FaceStatus_BadArgument);
  EXPECT_EQ(op.addDeformation(warp, nullptr, nullptr), FaceStatus_BadArgument);
  std::int32_t id = 0;
  for (std::int32_t r : {10, 20, 30}) {
    const BeautyDeformationSpec spec = circle(r);
    ASSERT_EQ(op.addDeformation(warp, &spec, &id), FaceStatus_Ok);
  }
  EXPECT_EQ(id, 3);
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{1, 2, 3}));
  BeautyDeformationSpec removed{};
  ASSERT_EQ(op.removeDeformation(warp, 2, &removed), FaceStatus_Ok);
  EXPECT_EQ(removed.radius, 20);
  const BeautyDeformationSpec fourth = circle(40);
  // The list holds 1 and 3 here; an id taken from the number of records would be 3 again and
  // collide.
  ASSERT_EQ(op.addDeformation(warp, &fourth, &id), FaceStatus_Ok);
  EXPECT_EQ(id, 4) << "ids are never reused";
  // An id no record has selects the last record.
  const BeautyDeformationSpec updated = circle(7);
  ASSERT_EQ(op.updateDeformation(warp, 99, &updated), FaceStatus_Ok);
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{1, 3, 4}));
  const BeautyDeformation *last = warp->deformations->next->next;
  EXPECT_EQ(last->spec.radius, 7);
  EXPECT_EQ(last->radiusSquared, 49) << "derived fields follow the update";
  ASSERT_EQ(op.removeDeformation(warp, BeautyWarp_SelectFirst, nullptr), FaceStatus_Ok);
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{3, 4}));
  // The former second record is now the head, and its back link must not lead to the removed one.
  EXPECT_EQ(warp->deformations->previous, nullptr);
  ASSERT_EQ(op.clearDeformations(warp), FaceStatus_Ok);
  EXPECT_TRUE(ids().empty());
}

// t counts in 1/256 of a cell. Half way, at 128, Catmull-Rom weighs the outer nodes by -1/16 each,
// and ta and tb hold the magnitudes, 16 of 256. A quarter of the way, at 64, these are 9/128 and
// 3/128, hence 18 and 6. tc follows 3tt - 2ttt, at 64 0.15625 x 256 = 40.
TEST_F(WarpFixture, CatmullRomWeightsMatchTheirKnots) {
  struct Case {
    int t;
    std::int32_t ta, tb, tc;
  };
  for (const Case &c : {Case{1, 1, 0, 0}, Case{64, 18, 6, 40}, Case{128, 16, 16, 128}}) {
    EXPECT_EQ(warp->ta[c.t], c.ta) << c.t;
    EXPECT_EQ(warp->tb[c.t], c.tb) << c.t;
    EXPECT_EQ(warp->tc[c.t], c.tc) << c.t;
  }
  // The curve gives 255.99 here, so the entry has to be rounded; cutting it off would leave 255.
  EXPECT_EQ(warp->tc[255], 256);
}

TEST_F(WarpFixture, AnUndisplacedMeshIsTheIdentityGridExtendedByOneCell) {
  ShapeImage picture(BeautyFormat_Planar420, 1000, 800);
  ShapeLibrary shape(picture.image);
  Beauty_WarpEnsureMesh(&shape.library, warp, 1000, 800);
  // 999 x 256 / 47 truncates: the grid is a little narrower than the image.
  const std::int32_t u = 5441, v = 799 * 256 / 37;
  for (std::uint32_t i = 0; i < warp->rows; ++i)
    for (std::uint32_t j = 0; j < warp->cols; ++j) {
      // The index turns signed before the subtraction: node 0 lies at minus one cell, where
      // unsigned arithmetic would wrap.
      ASSERT_EQ(warp->meshX[i * warp->cols + j], (std::int32_t(j) - 1) * u) << i << "," << j;
      ASSERT_EQ(warp->meshY[i * warp->cols + j], (std::int32_t(i) - 1) * v) << i << "," << j;
    }
}

TEST_F(WarpFixture, TheMeshIsRebuiltOnlyWhenTheListOrTheSizeChanged) {
  ShapeImage picture(BeautyFormat_Planar420, 1000, 800);
  ShapeLibrary shape(picture.image);
  // Every build resets the library's vertical reach: a kept mark means no build.
  Beauty_WarpEnsureMesh(&shape.library, warp, 1000, 800);
  shape.library.verticalReach = 77;
  Beauty_WarpEnsureMesh(&shape.library, warp, 1000, 800);
  EXPECT_EQ(shape.library.verticalReach, 77);
  Beauty_WarpEnsureMesh(&shape.library, warp, 500, 400);
  EXPECT_EQ(shape.library.verticalReach, 0) << "another size";
  // The rebuild for the other size has just cleared the mark; without setting it again, a 0 below
  // would prove nothing.
  shape.library.verticalReach = 77;
  const BeautyDeformationSpec spec = circle(5);
  warp->operations->addDeformation(warp, &spec, nullptr);
  Beauty_WarpEnsureMesh(&shape.library, warp, 500, 400);
  EXPECT_EQ(shape.library.verticalReach, 0) << "a changed list";
}

// A push adds a whole mesh cell to the extent on its own side, but only beyond 10 pixels: dx = 11
// gives right = cw + 5120, while dx = 10 leaves 5120, the plain radius of 20 pixels.
TEST_F(WarpFixture, APushReachesFurtherOnlyTheWayItPushes) {
  struct Case {
    const char *name;
    std::int32_t dx, dy;
    bool left, right, up, down;
  };
  const std::int32_t cw = Beauty_WarpCellWidth(warp), ch = Beauty_WarpCellHeight(warp);
  for (const Case &c : {Case{"small push", 10, -10, false, false, false, false},
                        Case{"up", 0, -11, false, false, true, false}, Case{"down right", 11, 11, false, true, false, true},
                        Case{"left", -11, 0, true, false, false, false}}) {
    Beauty_WarpClearDeformations(warp);
    const BeautyDeformationSpec push = {1, 500, 400, 20, c.dx, c.dy, 0, 0};
    warp->operations->addDeformation(warp, &push, nullptr);
    Beauty_WarpUpdateExtents(warp);
    const BeautyDeformation &d = *warp->deformations;
    const std::int32_t r = 20 * 256;
    EXPECT_EQ(d.left, c.left ? cw + r : r) << c.name;
    EXPECT_EQ(d.right, c.right ? cw + r : r) << c.name;
    EXPECT_EQ(d.up, c.up ? ch + r : r) << c.name;
    EXPECT_EQ(d.down, c.down ? ch + r : r) << c.name;
    // Both factors carry the scale of 256, and the shift takes one out: 5120 x 5120 >> 8 = 102400,
    // or 400 square pixels.
    EXPECT_EQ(d.upLeft, std::int32_t((std::int64_t(d.up) * d.left) >> 8)) << c.name;
  }
}

TEST_F(WarpFixture, SourceBoundsGrowOnlyWhereADeformationReaches) {
  ShapeImage picture(BeautyFormat_Planar420, 1000, 800);
  ShapeLibrary shape(picture.image);
  const std::int32_t size[2] = {1000, 800};
  BeautyRect source{};
  const BeautyRect far = {10, 10, 100, 60};
  ASSERT_EQ(Beauty_WarpSourceBounds(&shape.library, warp, size, &far, &source), FaceStatus_Ok);
  EXPECT_EQ(source.x, far.x);
  EXPECT_EQ(source.y, far.y);
  EXPECT_EQ(source.width, far.width);
  EXPECT_EQ(source.height, far.height);
  const BeautyRect edge = {950, 780, 100, 60};
  Beauty_WarpSourceBounds(&shape.library, warp, size, &edge, &source);
  EXPECT_EQ(source.width, 50) << "cut at the image";
  EXPECT_EQ(source.height, 20);

  const BeautyDeformationSpec spec = circle(100);
  warp->operations->addDeformation(warp, &spec, nullptr);
  // The circle spans columns 400 to 600 and rows 300 to 500: row 400 crosses it, row 520 and
  // column 300 pass it by.
  EXPECT_TRUE(Beauty_WarpRowTouchesDeformation(warp, 300, 700, 400));
  EXPECT_FALSE(Beauty_WarpRowTouchesDeformation(warp, 300, 700, 520));
  EXPECT_FALSE(Beauty_WarpColumnTouchesDeformation(warp, 300, 0, 799)) << "200 px left of the centre";
  const BeautyRect touched = {450, 350, 100, 100};
  Beauty_WarpSourceBounds(&shape.library, warp, size, &touched, &source);
  // The identity grid maps a little left and up: the margin of 2 pixels covers it.
  EXPECT_LE(source.x, 448);
  EXPECT_LE(source.y, 348);
  EXPECT_GE(source.x + source.width, 550);
  EXPECT_GE(source.y + source.height, 450);
  EXPECT_LE(source.width, 106);
}

// The cell size divides by the node count less three, so four nodes are the fewest that give a
// cell; the 2 rows asked for here would give none.
TEST(WarpCreation, TooFewNodesAreRaisedToFourAndFailuresLeaveNothing) {
  ShapeAllocator allocator;
  BeautyWarp *warp = Beauty_WarpCreate(allocator.get(), 2000, 100, 50, 2);
  ASSERT_NE(warp, nullptr);
  EXPECT_EQ(warp->rows, 4u);
  EXPECT_GT(Beauty_WarpCellHeight(warp), 0);
  Beauty_WarpDestroy(warp);
  // Each round makes a different allocation fail, and blocks obtained before it must be given back
  // before the null is returned.
  for (std::uint32_t failAt : {1u, 2u, 3u}) {
    ShapeAllocator failing(failAt);
    EXPECT_EQ(Beauty_WarpCreate(failing.get(), 100, 100, 20, 20), nullptr) << failAt;
    EXPECT_EQ(failing.live(), 0) << failAt;
  }
  EXPECT_EQ(Beauty_WarpCreate(nullptr, 100, 100, 20, 20), nullptr);
}

} // namespace
