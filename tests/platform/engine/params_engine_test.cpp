/*
 * Checks how user parameters reach the engine: VTLParams is mapped to an EngineParamRecord,
 * makeCoreParams turns a record into the 252-byte core block, and an EngineParamStack collects
 * records, masks, crop frame and faces from an EngineView. Table rows start from a known state and
 * name only what they change. Order matters for stacks: one filled by assignFromView is fresh, and
 * it takes copyFrom to make a kept stack that can equal a later request. The last two tests stand
 * apart and cover pixel format codes and the red-blue swap on raw pixels.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engines/api/vtlcoreparam.h"
#include "platform/base/pixelformat.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/engine/engineparamstack.h"
#include "platform/engine/engineview.h"
#include "platform/params/paramoperations.h"
#include "platform/params/vtlparams.h"

namespace {

VTLParams defaults() {
  VTLParams p;
  setDefaultParams(p);
  return p;
}

EngineParamRecord mapped(const VTLParams &p) {
  EngineParamRecord r;
  r.assignFrom(p);
  return r;
}

// The expected block, written field by field at the engine's byte offsets.
struct CoreBytes {
  // Everything starts at zero, so each byte that no expectation writes must be zero in the real
  // block too. No row writes beyond the field at 104, so bytes 108 to 251 are always expected to
  // be zero.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(252, 0);
  // Writes the lowest byte first, going through unsigned so that negative values shift cleanly:
  // 120 becomes 120, 0, 0, 0 and -5 becomes 251, 255, 255, 255.
  void putInt(int offset, std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
      bytes[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  // Copies the bit pattern instead of converting the value: 0.5f is 0x3F000000 and is stored as 0,
  // 0, 0, 63.
  void putFloat(int offset, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    putInt(offset, static_cast<std::int32_t>(u));
  }
};

// The block expected for unchanged defaults, and the base of every table row. A change to
// setDefaultParams that reaches the core block has to be repeated here.
CoreBytes defaultCoreBytes() {
  CoreBytes e;
  e.putInt(0, 1);        // bEnabled
  e.putInt(8, 1);        // eTintMode
  e.putInt(16, 12);      // iBlackEnhancement
  e.putInt(32, 1);       // bContrast
  e.putInt(40, 50);      // iContrast
  e.putInt(52, 1);       // bSharpen
  e.putFloat(56, 0.5f);  // fSharpenScale
  e.putInt(60, 1);       // bUseAutomaticStrengthSelection
  e.putInt(64, 1);       // bUseFAE
  e.putInt(72, 50);      // iMaxStrength
  e.putFloat(80, 1.0f);  // fInfrared
  e.putFloat(88, 0.5f);  // fLightDiffusion
  e.putInt(92, 1);       // bDynamicRange
  e.putFloat(104, 0.5f); // fDCF
  return e;
}

TEST(ParamsEngine, CoreParamsByteForByte) {
  // The change edits the parameters and expect edits the expected block, so a row lists only the
  // bytes that should differ from the defaults.
  struct Case {
    const char *name;
    std::function<void(VTLParams &)> change;
    std::function<void(CoreBytes &)> expect;
  } cases[] = {
      {"defaults", [](VTLParams &) {}, [](CoreBytes &) {}},
      {"strength without automatic strength",
       [](VTLParams &p) {
         p.ASSOn = false;
         p.strength = 120;
       },
       [](CoreBytes &e) {
         // The strength is sent only when automatic strength is off. The next row leaves automatic
         // strength on, sets 140 and expects offset 28 to stay 0.
         e.putInt(28, 120);
         e.putInt(60, 0);
       }},
      {"automatic strength sends no strength", [](VTLParams &p) { p.strength = 140; }, [](CoreBytes &) {}},
      {"exposure under an off tone group",
       [](VTLParams &p) {
         p.ASSOn = false;
         p.bGroupTone = false;
       },
       [](CoreBytes &e) {
         e.putInt(32, 0);
         e.putInt(60, 0);
         // With the mode left at its default, dynamic range goes off along with the tone group. If
         // only exposure is off, as in the next row, depth keeps it on, but automatic strength is
         // still dropped.
         e.putInt(92, 0);
       }},
      {"dynamic range mode 1 with depth only", [](VTLParams &p) { p.exposureOn = false; },
       [](CoreBytes &e) { e.putInt(60, 0); }},
      {"dynamic range mode 0 with tone off",
       [](VTLParams &p) {
         p.bGroupTone = false;
         p.iDynamicRangeMode = 0;
       },
       [](CoreBytes &e) {
         // Offset 92 is left at 1: mode 0 keeps dynamic range on even without the tone group.
         // Automatic strength does not survive that, whatever the mode.
         e.putInt(32, 0);
         e.putInt(60, 0);
       }},
      {"dynamic range mode 5 with tone off",
       [](VTLParams &p) {
         p.bGroupTone = false;
         p.iDynamicRangeMode = 5;
       },
       [](CoreBytes &e) {
         // Mode 5 behaves like mode 0 here. Mode 2 in the next row is the opposite: it clears
         // offset 92 although the tone group is on.
         e.putInt(32, 0);
         e.putInt(60, 0);
       }},
      {"dynamic range mode 2", [](VTLParams &p) { p.iDynamicRangeMode = 2; },
       [](CoreBytes &e) { e.putInt(92, 0); }},
      {"depth amount in single precision", [](VTLParams &p) { p.contrast = 0.57f; },
       [](CoreBytes &e) { e.putInt(40, 57); }},
      {"depth amount truncated", [](VTLParams &p) { p.contrast = 0.999f; },
       [](CoreBytes &e) { e.putInt(40, 99); }},
      {"skin and depth bias",
       [](VTLParams &p) {
         p.skinDepthOn = true;
         p.skinDepthBias = 3;
         p.skinDepth = 80;
       },
       [](CoreBytes &e) {
         e.putInt(44, 3);
         // The skin depth is a percentage that the engine takes as a fraction, 80 giving 0.8,
         // while the bias above passes unscaled.
         e.putFloat(48, 80.0f / 100.0f);
       }},
      {"bias under an off tone group",
       [](VTLParams &p) {
         p.skinDepthOn = true;
         p.skinDepthBias = 3;
         p.exposureOn = p.contrastOn = false;
         p.bGroupTone = false;
       },
       [](CoreBytes &e) {
         // Offset 44 is not written: an off tone group also holds back the bias of 3, even though
         // its own switch is on.
         e.putInt(32, 0);
         e.putInt(60, 0);
         e.putInt(92, 0);
       }},
      {"colour group",
       [](VTLParams &p) {
         p.bGroupColor = true;
         p.tintOn = true;
         p.tintMethod = 3;
         p.tintScale = 1.25f;
         p.TCCOn = true;
         p.TCC = 150;
         p.DCFOn = true;
         p.DCF = 1;
         p.iFidelity = 33;
       },
       [](CoreBytes &e) {
         e.putInt(4, 1);
         e.putInt(8, 3);
         e.putFloat(12, 1.25f);
         e.putInt(20, 1);
         e.putInt(24, 150);
         e.putInt(96, 1);
         e.putInt(100, 1);
         // Fidelity is scaled from a percentage, 33 giving 0.33, and replaces the default 0.5 at
         // this offset.
         e.putFloat(104, 33.0f / 100.0f);
       }},
      {"colour switches under an off colour group",
       [](VTLParams &p) {
         // The colour group gates the three switches at offsets 4, 20 and 96 but not the amount,
         // so 150 still arrives at offset 24.
         p.tintOn = p.TCCOn = p.DCFOn = true;
         p.TCC = 150;
       },
       [](CoreBytes &e) { e.putInt(24, 150); }},
      {"negative vibrancy switches it off",
       [](VTLParams &p) {
         p.bGroupColor = p.TCCOn = true;
         // A negative amount keeps the flag at offset 20 at 0 although both the group and the
         // switch are on. The amount itself is still passed as -5.
         p.TCC = -5;
       },
       [](CoreBytes &e) { e.putInt(24, -5); }},
      {"skin group and light diffusion",
       [](VTLParams &p) {
         p.skinToneCorrectionOn = true;
         p.skinToneScale = 0.25f;
         p.lightDiffusionOn = true;
         p.iLightDiffusion = 70;
         p.bFAE = false;
         p.iBlackEnhance = 25;
         p.aggressive = 2;
         p.governor = 90;
       },
       [](CoreBytes &e) {
         e.putInt(76, 1);
         e.putFloat(80, 0.25f);
         e.putInt(84, 1);
         e.putFloat(88, 70.0f / 100.0f);
         e.putInt(64, 0);
         e.putInt(16, 25);
         e.putInt(68, 2);
         // The governor fills the maximum strength at 72 and is sent while automatic strength is
         // on, unlike the plain strength at 28.
         e.putInt(72, 90);
       }},
  };
  for (const Case &c : cases) {
    // Fresh defaults for each row keep one row's changes out of the next.
    VTLParams p = defaults();
    c.change(p);
    CoreBytes expected = defaultCoreBytes();
    c.expect(expected);
    // On this path contrast becomes a whole percentage. In single precision 0.57f times 100 rounds
    // to 57, while in double precision it would be about 56.9999993 and be cut to 56. The result
    // is truncated, so 0.999f gives 99.
    const VTLCOREPARAM core = makeCoreParams(mapped(p));
    std::uint8_t actual[252];
    // Comparing raw bytes checks field order and width as well as values, which a comparison by
    // member name would miss. VTLCOREPARAM must be at least 252 bytes for this read.
    std::memcpy(actual, &core, sizeof actual);
    for (std::size_t i = 0; i < 252; ++i) {
      if (actual[i] != expected.bytes[i]) {
        ADD_FAILURE() << c.name << ": byte " << i << " is " << int(actual[i]) << ", expected "
                      << int(expected.bytes[i]);
        // Only the first wrong byte of a row is reported. Round it down to a multiple of four to
        // find the field: byte 42 belongs to the one at 40.
        break;
      }
    }
  }
}

TEST(ParamsEngine, MappingGatesEveryFeatureByItsGroup) {
  VTLParams p = defaults();
  disableAllGroups(p);
  // The features are switched on while every group is off, so a cleared value in the record can
  // only come from its group.
  p.binLUT = p.boutLUT = p.bBuiltinInLutSky = p.bPreprocessEV = p.bNeutralDensity = true;
  // The three keys differ, so a mix-up between the looks would show.
  p.inLUT = guidFromHex("0102030405060708090a0b0c0d0e0f10");
  p.outLUT = guidFromHex("1112131415161718191a1b1c1d1e1f20");
  p.guidBuiltinInlutSky = guidFromHex("2122232425262728292a2b2c2d2e2f30");
  p.iDeltaR = 7;
  p.bFinishTemp = true;
  p.iFinishTemp = 40;
  p.fbTeethOn = p.fbEyeEnlargeOn = p.fbBlushOn = true;
  p.bMascara = true;
  p.bComplexionAdjustment = true;
  p.bBackground = true;

  const EngineParamRecord off = mapped(p);
  EXPECT_EQ(off.exposureOn, 0);
  EXPECT_EQ(off.sharpenOn, 0);
  EXPECT_EQ(off.noiseRemovalOn, 0);
  EXPECT_EQ(off.redeye, 0);
  EXPECT_FALSE(off.fbSmoothOn || off.fbTeethOn || off.fbEyeEnlargeOn || off.fbBlushOn);
  EXPECT_TRUE(off.inLUT.isNone());
  EXPECT_TRUE(off.outLUT.isNone());
  EXPECT_FALSE(off.bBuiltinInLutSky || off.bPreprocessEV || off.bNeutralDensity);
  // Keys of the built-in looks travel whatever their switches.
  EXPECT_EQ(off.guidBuiltinInlutSky, p.guidBuiltinInlutSky);
  EXPECT_EQ(off.guidBuiltinInlutFoliageGreen, p.guidBuiltinInlutFoliageGreen);
  EXPECT_EQ(off.iDeltaR, 0);
  EXPECT_EQ(off.iFinishTemp, 0);
  EXPECT_FALSE(off.bFinishTemp);
  // Features without a group pass as they are.
  EXPECT_TRUE(off.bMascara && off.bComplexionAdjustment && off.bBackground);
  // Mapping knows nothing of the image, so the speed and the camera model stay unset until
  // something writes them into the record.
  EXPECT_EQ(off.iso, -1);
  EXPECT_FALSE(off.cameraModel.has_value());

  // Only the groups change here; every feature value is the one set above.
  p.bGroupTone = p.bGroupDetails = p.bGroupEyes = p.bGroupSkin = p.bGroupFace = true;
  p.bGroupMakeup = p.bGroupLooks = p.bGroupPreprocess = p.bGroupColor = true;
  p.bGroupQuickCorrect = p.bGroupFinishing = true;
  const EngineParamRecord on = mapped(p);
  EXPECT_EQ(on.exposureOn, 1);
  EXPECT_EQ(on.redeye, 1);
  EXPECT_TRUE(on.fbSmoothOn && on.fbTeethOn && on.fbEyeEnlargeOn && on.fbBlushOn);
  EXPECT_EQ(on.inLUT, p.inLUT);
  EXPECT_EQ(on.outLUT, p.outLUT);
  EXPECT_TRUE(on.bBuiltinInLutSky && on.bPreprocessEV && on.bNeutralDensity);
  EXPECT_EQ(on.iDeltaR, 7);
  EXPECT_EQ(on.iFinishTemp, 40);
  EXPECT_TRUE(on.bFinishTemp);
  EXPECT_TRUE(hasBuiltinLooks(on));
  // The off record still carries the sky key, so the answer comes from the switches and not from a
  // key being present.
  EXPECT_FALSE(hasBuiltinLooks(off));

  p.redeye = 2;
  // The red-eye value is not copied through: 2 maps to 0 even with its group on.
  EXPECT_EQ(mapped(p).redeye, 0);
}

TEST(ParamsEngine, FeatureTests) {
  VTLParams p = defaults();
  EXPECT_TRUE(needsCoreCorrection(mapped(p)));
  EXPECT_TRUE(needsBeautify(mapped(p)));
  // A smoothing amount of zero counts as off, though its switch is untouched.
  p.fbSmooth = 0;
  EXPECT_FALSE(needsBeautify(mapped(p)));
  p.bComplexionAdjustment = true;
  EXPECT_FALSE(needsBeautify(mapped(p)));
  // Complexion adjustment alone asked for no beautify step; adding eyeshadow does.
  p.bEyeshadow = true;
  EXPECT_TRUE(needsBeautify(mapped(p)));

  VTLParams layer;
  resetLayerParams(layer);
  EXPECT_FALSE(needsCoreCorrection(mapped(layer)));
  // Skin depth is enough to need the core correction, with exposure and contrast left as the reset
  // set them.
  layer.skinDepthOn = layer.bGroupTone = true;
  EXPECT_TRUE(needsCoreCorrection(mapped(layer)));
}

// Owns the storage behind an EngineView: layer 0 has the defaults and a mask, the other layers are
// reset and have no mask type.
struct ViewSource {
  VTLParams blocks[kParamLayerCount];
  LayerMask masks[kParamLayerCount];
  CropFrame crop;
  VTL_FACE face;
  ViewSource() {
    setDefaultParams(blocks[0]);
    for (int i = 1; i < kParamLayerCount; ++i)
      resetLayerParams(blocks[i]);
    masks[0].type = 1;
    face.id = 3;
    face.eye1 = {10, 20};
  }
  // The view borrows pointers into this object, which must outlive it. Later edits to blocks or
  // masks show through a view already taken, while its counts are fixed at this point.
  EngineView view() const {
    EngineView v;
    v.count = kParamLayerCount;
    v.blocks = blocks;
    v.masks = masks;
    v.cropFrame = &crop;
    v.faces = &face;
    v.faceCount = 1;
    return v;
  }
};

// Makes a kept stack: copyFrom clears the fresh mark that assignFromView leaves, and without that
// the stack could not match anything.
EngineParamStack copied(const EngineParamStack &from) {
  EngineParamStack s(4);
  s.copyFrom(from);
  return s;
}

TEST(ParamsEngine, NewStack) {
  const EngineParamStack s(4);
  EXPECT_EQ(s.count(), 4);
  EXPECT_EQ(s.mask(0).type, 1);
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(s.mask(i).type, 0);
  EXPECT_EQ(s.mask(2).feather, 0.0f);
  EXPECT_EQ(s.mask(2).centerX, 0.5f);
  EXPECT_EQ(s.cropFrame(), CropFrame());
  EXPECT_TRUE(s.faces().empty());
  // Layer 0 counts as active from the start because its mask type is 1.
  EXPECT_EQ(s.activeLayerCount(), 1);
  EXPECT_TRUE(s.record(0).fresh);
}

TEST(ParamsEngine, StackFromView) {
  ViewSource src;
  src.masks[2].type = 3;
  src.masks[2].height = 0.25f;
  src.crop.rotation = 12.0f;
  EngineParamStack s(4);
  s.assignFromView(src.view());
  EXPECT_TRUE(s.record(0).fresh);
  EXPECT_EQ(s.record(0).exposureOn, 1);
  EXPECT_EQ(s.record(1).vtOpacity, 100);
  EXPECT_EQ(s.mask(2).height, 0.25f);
  // Layers 0 and 2 have a mask type, so two of the four are active.
  EXPECT_EQ(s.activeLayerCount(), 2);
  EXPECT_EQ(s.cropFrame().rotation, 12.0f);
  ASSERT_EQ(s.faces().size(), 1u);
  EXPECT_EQ(s.faces()[0].eye1.y, 20);

  // A view with fewer layers maps only those; one without faces clears them.
  EngineView shorter = src.view();
  shorter.count = 1;
  shorter.faces = nullptr;
  shorter.faceCount = 0;
  // Changed after the view was taken, yet the 77 is seen below because the view points at these
  // blocks.
  src.blocks[0].strength = 77;
  EngineParamStack t(4);
  t.assignFromView(shorter);
  EXPECT_EQ(t.record(0).strength, 77);
  // The source has type 3 here, but a count of 1 stops the mapping after layer 0.
  EXPECT_EQ(t.mask(2).type, 0);
  EXPECT_TRUE(t.faces().empty());

  const EngineParamStack c = copied(s);
  EXPECT_FALSE(c.record(0).fresh);
  EXPECT_EQ(c.faces().size(), 1u);
  EXPECT_EQ(c.mask(2).type, 3);
}

TEST(ParamsEngine, StackComparison) {
  ViewSource src;
  EngineParamStack mappedOnly(4);
  mappedOnly.assignFromView(src.view());
  const EngineParamStack kept = copied(mappedOnly);

  // A stack only mapped from a view never matches, not even itself; copies of the same view do.
  EXPECT_FALSE(mappedOnly == mappedOnly);
  EXPECT_FALSE(mappedOnly == kept);
  // The comparison is not symmetric: a fresh stack on the left never matches, while one on the
  // right may. The kept stack therefore has to stand on the left.
  EXPECT_TRUE(kept == mappedOnly);
  EXPECT_TRUE(kept == copied(mappedOnly));

  struct Case {
    const char *name;
    std::function<void(ViewSource &)> change;
    // True marks a change that the comparison ignores, such as faces, or the crop frame while no
    // local layer is active.
    bool equal;
  } cases[] = {
      {"crop frame with no local layer", [](ViewSource &v) { v.crop.width = 0.5f; }, true},
      {"crop frame with the finishing layer active",
       [](ViewSource &v) {
         v.masks[3].type = 1;
         v.crop.width = 0.5f;
       },
       false},
      {"a local layer switched on", [](ViewSource &v) { v.masks[1].type = 2; }, false},
      {"geometry of an inactive mask", [](ViewSource &v) { v.masks[2].centerX = 0.1f; }, true},
      {"faces",
       [](ViewSource &v) {
         v.face.eye1 = {99, 99};
       },
       true},
      {"maximum under automatic strength", [](ViewSource &v) { v.blocks[0].governor = 90; }, true},
      {"aggressiveness under automatic strength", [](ViewSource &v) { v.blocks[0].aggressive = 1; }, false},
      {"noise strength", [](ViewSource &v) { v.blocks[0].noiseStrength = 5; }, false},
      {"local layer values", [](ViewSource &v) { v.blocks[2].vtOpacity = 40; }, false},
  };
  for (const Case &c : cases) {
    ViewSource changed;
    c.change(changed);
    EngineParamStack request(4);
    request.assignFromView(changed.view());
    EXPECT_EQ(kept == request, c.equal) << c.name;
  }

  // Without automatic strength the maximum counts.
  ViewSource noAuto;
  noAuto.blocks[0].ASSOn = false;
  EngineParamStack keptManual(4);
  keptManual.assignFromView(noAuto.view());
  // Without this copy the left side would still be fresh, and the final comparison would be false
  // whatever the maximum was.
  keptManual = copied(keptManual);
  noAuto.blocks[0].governor = 90;
  EngineParamStack requestManual(4);
  requestManual.assignFromView(noAuto.view());
  EXPECT_FALSE(keptManual == requestManual);
}

TEST(ParamsEngine, ImageFactsOfTheNoiseStepDoNotMakeARequestNew) {
  ViewSource src;
  EngineParamStack applied(4);
  applied.assignFromView(src.view());
  // The noise step writes the image's ISO speed and camera into the stack that is kept.
  applied.record(0).iso = 800;
  applied.record(0).setCameraModel("Maker Model X");
  const EngineParamStack kept = copied(applied);

  EngineParamStack sameRequest(4);
  sameRequest.assignFromView(src.view());
  // The new request has no speed or camera model, yet it matches. If these two counted, a repeated
  // request would never equal the stack kept after the noise step.
  EXPECT_TRUE(kept == sameRequest);

  EngineParamRecord r;
  r.setCameraModel(std::string(300, 'c'));
  // A name that is too long is cut to the limit, not refused.
  EXPECT_EQ(r.cameraModel->size(), EngineParamRecord::cameraModelMaxBytes);
}

TEST(ParamsEngine, StackLevelTests) {
  ViewSource src;
  EngineParamStack s(4);
  s.assignFromView(src.view());
  EXPECT_TRUE(s.needsBeautify());
  EXPECT_TRUE(s.needsNoiseRemoval());
  EXPECT_TRUE(s.needsRedeye());
  EXPECT_TRUE(s.needsCoreCorrection());

  // Only layers with a mask count for the core correction.
  ViewSource local;
  // With the base layer's groups all off, any remaining need must come from layer 2.
  disableAllGroups(local.blocks[0]);
  local.blocks[2].bGroupTone = local.blocks[2].exposureOn = true;
  s.assignFromView(local.view());
  EXPECT_FALSE(s.needsCoreCorrection());
  EXPECT_FALSE(s.needsNoiseRemoval());
  EXPECT_FALSE(s.needsRedeye());
  EXPECT_FALSE(s.needsBeautify());
  // The layer's values were there already; giving it a mask type is all that makes them count.
  local.masks[2].type = 4;
  s.assignFromView(local.view());
  EXPECT_TRUE(s.needsCoreCorrection());
}

TEST(ParamsEngine, PixelFormatCodes) {
  // The stride decides whether there is a fourth sample: it must exceed the three-sample row
  // rounded up to four bytes. At 8 bits, width 101 needs 303 bytes, padded to 304, so 304 means
  // three samples and 404 means four. Width 2 pads 6 to 8, so 8 is still three samples and 12 is
  // four.
  struct Case {
    int depth;
    int width;
    int stride;
    bool blueFirst;
    int engine;
    // Four-sample 16-bit rows get 22 for either colour order, so this code cannot tell them apart;
    // the order has to be settled in the pixels, as swapRedBlue16 does.
    int library;
  } cases[] = {
      {0, 100, 300, true, 0, 2},
      {0, 100, 300, false, 1, 5},
      {0, 100, 400, false, 2, 21},
      {0, 100, 400, true, 5, 3},
      {1, 100, 600, true, 3, 15},
      {1, 100, 600, false, 6, 7},
      {1, 100, 800, true, 4, 22},
      {1, 100, 800, false, 7, 22},
      {0, 101, 304, true, 0, 2},
      {0, 101, 404, true, 5, 3},
      // Narrow three-sample images pad their rows to the length of four samples: still no alpha.
      {0, 1, 4, true, 0, 2},
      {0, 2, 8, true, 0, 2},
      {0, 3, 12, false, 1, 5},
      {1, 1, 8, false, 6, 7},
      {0, 2, 12, true, 5, 3},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(engineFormat(c.depth, c.width, c.stride, c.blueFirst), c.engine)
        << c.depth << " " << c.width << " " << c.stride << " " << c.blueFirst;
    EXPECT_EQ(libraryFormat(c.depth, c.width, c.stride, c.blueFirst), c.library)
        << c.depth << " " << c.width << " " << c.stride << " " << c.blueFirst;
  }

  // The descriptor's own alpha flag is not consulted.
  ImageDescriptor d;
  d.depth = 0;
  d.width = 10;
  // Ten pixels of three bytes take 30, padded to 32, so the stride says three samples although the
  // flag claims alpha.
  d.stride = 32;
  d.hasAlpha = true;
  EXPECT_EQ(engineFormat(d, true), EnginePixelFormat::Bgr8);
}

TEST(ParamsEngine, BlueFirstSixteenBitAlphaIsSwappedForTheRedEyeLibrary) {
  const int width = 2;
  const int height = 2;
  // Two pixels of four 16-bit samples make 16 bytes a row, with no padding.
  const int stride = 16;
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width * height * 4));
  // Every sample is different, so one that lands in the wrong place cannot go unnoticed.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint16_t>(1000 + i);
  const std::vector<std::uint16_t> original = pixels;
  auto *bytes = reinterpret_cast<std::uint8_t *>(pixels.data());

  swapRedBlue16(bytes, 1, width, height, stride, false);
  EXPECT_EQ(pixels, original);
  // A stride of 12 is two pixels of three samples, so there is no alpha and nothing may be
  // touched. The call before it is skipped for its colour order instead.
  swapRedBlue16(bytes, 1, width, height, 12, true);
  EXPECT_EQ(pixels, original);

  swapRedBlue16(bytes, 1, width, height, stride, true);
  // The first and third samples trade places while the second and fourth stay: 1000, 1001, 1002,
  // 1003 becomes 1002, 1001, 1000, 1003.
  for (std::size_t p = 0; p < pixels.size(); p += 4) {
    EXPECT_EQ(pixels[p], original[p + 2]);
    EXPECT_EQ(pixels[p + 1], original[p + 1]);
    EXPECT_EQ(pixels[p + 2], original[p]);
    EXPECT_EQ(pixels[p + 3], original[p + 3]);
  }
  // The swap is its own inverse, so a second call restores the pixels.
  swapRedBlue16(bytes, 1, width, height, stride, true);
  EXPECT_EQ(pixels, original);

  ImageDescriptor d;
  d.depth = 1;
  d.width = width;
  d.height = height;
  d.stride = stride;
  // In blue-first order channel 0 points at the third sample and channel 2 at the start of the
  // row. The swap has to begin at that lowest address, or the first sample would not receive the
  // value of the third.
  d.channels[0] = bytes + 4;
  d.channels[1] = bytes + 2;
  d.channels[2] = bytes;
  swapRedBlue16(d, true);
  EXPECT_EQ(pixels[0], original[2]);
}

} // namespace
