/*
 * Checks how a QVTLParams set starts out, compares, swaps and copies its layers, and how it is
 * handed to the engine. A set has a record and a mask for each layer, plus a crop frame and a
 * switch for the graduated filter. Mask types and that switch decide together which layers count,
 * so many cases have to set both. Several operations treat these parts differently, for example by
 * moving records without their masks, and the tests fix those differences.
 */
#include <functional>

#include <gtest/gtest.h>

#include "model/qvtlparams.h"
#include "platform/engine/engineparamstack.h"
#include "platform/params/paramoperations.h"

namespace {

VTLParams resetLayer() {
  VTLParams p;
  resetLayerParams(p);
  return p;
}

TEST(ParamsSet, NewSetDefaults) {
  const QVTLParams set(kParamLayerCount);
  ASSERT_EQ(set.count(), 4);
  EXPECT_TRUE(paramsEqual(set.block(0), defaultParams()));
  // Layer 0 starts with a mask type other than 0 and the others with 0, which gives the active
  // count of 1 below.
  EXPECT_EQ(set.mask(0).type, 1);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(set.mask(i).type, 0) << i;
    EXPECT_EQ(set.mask(i).feather, 0.5f) << i;
  }
  EXPECT_EQ(set.activeLayerCount(), 1);
  EXPECT_FALSE(set.isGradFilterEnabled());
  EXPECT_FALSE(set.isFinishingEnabled());
  const CropFrame noCrop{false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
  EXPECT_EQ(set.cropFrame(), noCrop);
}

// Presets store only the finishing, sky, foliage and mask values of layers 1 to 3. If those layers
// started with the whole-image defaults, an active local layer would correct, denoise and smooth the
// already corrected pixels a second time.
TEST(ParamsSet, LocalLayersStartResetInEveryConstructor) {
  VTLParams layer0;
  setDefaultParams(layer0);
  // A value of its own for layer 0 shows later that both constructors took the record over and did
  // not fall back to the defaults.
  layer0.strength = 130;
  const QVTLParams fromCount(kParamLayerCount);
  const QVTLParams fromRecord(layer0);
  const QVTLParams copied(fromRecord);
  // The list holds pointers because a list of sets would copy each one, and the loop would then
  // test only the copy constructor.
  for (const QVTLParams *set : {&fromCount, &fromRecord, &copied}) {
    ASSERT_EQ(set->count(), 4);
    for (int i = 1; i < 4; ++i) {
      const VTLParams &p = set->block(i);
      EXPECT_TRUE(paramsEqual(p, resetLayer())) << i;
      EXPECT_FALSE(p.ASSOn || p.exposureOn || p.noiseRemovalOn || p.fbSmoothOn) << i;
      EXPECT_NE(p.redeye, 1) << i;
      EXPECT_EQ(p.vtOpacity, 100) << i;
    }
  }
  EXPECT_EQ(fromRecord.block(0).strength, 130);
  EXPECT_EQ(copied.block(0).strength, 130);

  // Switched on by its mask alone, a local layer asks the engine for no correction of its own.
  QVTLParams set(kParamLayerCount);
  set.mask(3).type = 1;
  set.block(3).bGroupFinishing = true;
  EngineView view;
  set.engineView(view);
  EngineParamStack stack(kParamLayerCount);
  stack.assignFromView(view);
  EXPECT_FALSE(needsCoreCorrection(stack.record(3)));
  EXPECT_FALSE(needsBeautify(stack.record(3)));
  EXPECT_EQ(stack.record(3).noiseRemovalOn, 0);
}

TEST(ParamsSet, ComparisonRules) {
  struct Case {
    const char *name;
    std::function<void(QVTLParams &a, QVTLParams &b)> change;
    bool equal;
  } cases[] = {
      {"unchanged", [](QVTLParams &, QVTLParams &) {}, true},
      {"layer 1 while the graduated filter is off",
       [](QVTLParams &, QVTLParams &b) { b.block(1).iFinishTemp = 20; }, true},
      {"layer 1 while the graduated filter is on",
       [](QVTLParams &a, QVTLParams &b) {
         a.setGradFilterEnabled(true);
         b.setGradFilterEnabled(true);
         b.block(1).iFinishTemp = 20;
       },
       false},
      {"mask 2 while the graduated filter is off", [](QVTLParams &, QVTLParams &b) { b.mask(2).type = 3; },
       true},
      {"graduated-filter switch", [](QVTLParams &, QVTLParams &b) { b.setGradFilterEnabled(true); }, false},
      {"layer 3", [](QVTLParams &, QVTLParams &b) { b.block(3).iFinishExposure = 5; }, false},
      {"crop frame with only layer 0 active",
       [](QVTLParams &, QVTLParams &b) { b.cropFrame().rotation = 3.0f; }, true},
      {"crop frame with the finishing layer active",
       [](QVTLParams &a, QVTLParams &b) {
         // Both sets get the mask, so the rotation stays the only difference and the result
         // depends on it alone.
         a.mask(3).type = b.mask(3).type = 1;
         b.cropFrame().rotation = 3.0f;
       },
       false},
      {"geometry of unmasked layers",
       [](QVTLParams &a, QVTLParams &b) {
         // The switch is on in both sets, so the masks are ignored here for their type 0 and not
         // because the graduated filter is off.
         a.setGradFilterEnabled(true);
         b.setGradFilterEnabled(true);
         b.mask(1).centerX = 0.1f;
         b.mask(3).feather = 0.9f;
       },
       true},
      {"layer 0 under its group rules", [](QVTLParams &, QVTLParams &b) { b.block(0).strength = 10; }, true},
  };
  for (const Case &c : cases) {
    // Each case gets two new sets, so that changes from one case can't reach the next.
    QVTLParams a(kParamLayerCount);
    QVTLParams b(kParamLayerCount);
    c.change(a, b);
    EXPECT_EQ(a == b, c.equal) << c.name;
    EXPECT_EQ(a != b, !c.equal) << c.name;
  }
  // Sets with a different number of layers are never equal, even when their values are all
  // defaults.
  EXPECT_FALSE(QVTLParams(4) == QVTLParams(3));
}

TEST(ParamsSet, EngineViewSwitchesOffTheGraduatedLayersWhileTheirSwitchIsOff) {
  QVTLParams set(kParamLayerCount);
  set.mask(1).type = 2;
  set.mask(2).type = 4;
  set.mask(3).type = 1;
  // The count goes by the mask types here: layers 1 and 2 are included although the graduated
  // filter is off.
  EXPECT_EQ(set.activeLayerCount(), 4);

  EngineView view;
  // This call changes the set as well as filling the view. It overwrites the types of masks 1 and
  // 2 with 0 while the switch is off, so mask 1 has to be set again further down. The view points
  // into the set and holds no copy, so the set must outlive it.
  set.engineView(view);
  EXPECT_EQ(view.count, 4);
  EXPECT_EQ(view.blocks, set.blocks());
  EXPECT_EQ(view.masks, set.masks());
  EXPECT_EQ(view.cropFrame, &set.cropFrame());
  EXPECT_EQ(view.faces, nullptr);
  EXPECT_EQ(view.faceCount, 0);
  EXPECT_EQ(set.mask(1).type, 0);
  EXPECT_EQ(set.mask(2).type, 0);
  EXPECT_EQ(set.mask(3).type, 1);
  // Only layers 0 and 3 are left.
  EXPECT_EQ(set.activeLayerCount(), 2);

  set.mask(1).type = 2;
  set.setGradFilterEnabled(true);
  set.engineView(view);
  EXPECT_EQ(set.mask(1).type, 2);
}

TEST(ParamsSet, SwapLayersMovesRecordsNotMasks) {
  QVTLParams set(kParamLayerCount);
  set.block(1).iFinishTemp = 11;
  set.block(2).iFinishTemp = 22;
  set.mask(1).type = 2;
  set.mask(2).type = 3;
  set.swapLayers(1, 2);
  EXPECT_EQ(set.block(1).iFinishTemp, 22);
  EXPECT_EQ(set.block(2).iFinishTemp, 11);
  EXPECT_EQ(set.mask(1).type, 2);
  EXPECT_EQ(set.mask(2).type, 3);
  set.swapLayers(1, 2);
  EXPECT_EQ(set.block(1).iFinishTemp, 11);
  // Swapping a layer with itself, or with an index past the last layer such as 7 of 4, must leave
  // the set as it was.
  set.swapLayers(1, 1);
  set.swapLayers(1, 7);
  EXPECT_EQ(set.block(1).iFinishTemp, 11);
}

TEST(ParamsSet, AssignmentKeepsTheTargetsCropFrameAndCopyValuesDoesNot) {
  QVTLParams source(kParamLayerCount);
  source.cropFrame().width = 0.4f;
  source.block(3).bGroupFinishing = true;
  source.mask(3).type = 1;
  source.setGradFilterEnabled(true);

  // The target starts with two layers, so the assignment also has to bring it to the four of the
  // source.
  QVTLParams assigned(2);
  assigned.cropFrame().centreX = 0.25f;
  assigned = source;
  EXPECT_EQ(assigned.count(), 4);
  EXPECT_TRUE(assigned.isFinishingEnabled());
  EXPECT_TRUE(assigned.isGradFilterEnabled());
  EXPECT_EQ(assigned.mask(3).type, 1);
  EXPECT_EQ(assigned.cropFrame().centreX, 0.25f);
  // The width stays at its default of 1.0 and does not take the source's 0.4, since the whole crop
  // frame is kept.
  EXPECT_EQ(assigned.cropFrame().width, 1.0f);

  QVTLParams copied(kParamLayerCount);
  copied.copyValues(source);
  EXPECT_EQ(copied.cropFrame().width, 0.4f);
  // The finishing layer is active in both sets, so this comparison includes the crop frame too.
  EXPECT_TRUE(copied == source);
  EXPECT_EQ(QVTLParams(source).cropFrame().width, 0.4f);

  // Copying from a smaller set fills only the layers it has.
  QVTLParams small(1);
  small.block(0).strength = 5;
  copied.copyValues(small);
  EXPECT_EQ(copied.block(0).strength, 5);
  // The finishing layer comes from the earlier copy, and a source with one layer must not reset
  // it.
  EXPECT_TRUE(copied.isFinishingEnabled());
}

} // namespace
