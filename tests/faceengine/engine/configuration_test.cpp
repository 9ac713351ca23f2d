/*
 * Checks how a configuration block is validated and turned into the state the library keeps. The
 * fixture gives each test a fresh engine; a test builds a block with sized(), patches bytes or
 * words at block offsets, hands it over with apply() and reads the outcome through state(). That
 * state outlives the call, so what one apply() stored is still there for the next one in the same
 * test, and several tests rely on this.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautylibrary.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(FaceEngine_Create(&m_engine), FaceStatus_Ok); }
  void TearDown() override { FaceEngine_Destroy(m_engine); }

  // The size word is written after the block setup, so the test's value is the one that stands.
  BeautyConfig sized(std::uint32_t size) {
    BeautyConfig c;
    Beauty_ConfigAllBlocks(&c);
    Beauty_SetConfigWord(&c, BeautyConfig_Size, size);
    return c;
  }
  FaceEngineStatus apply(const BeautyConfig &c) { return Beauty_SetConfiguration(m_engine->library, &c); }
  const BeautyConfigState &state() const { return m_engine->library->config; }

  FaceEngine *m_engine = nullptr;
};

TEST(BeautyColour, RgbIsStoredAsLumaAndChroma) {
  struct Case {
    std::uint8_t r, g, b, y, cb, cr;
  };
  // White and black reach luma 255 and 0 with both chroma values at the neutral 128, so the full
  // byte range is used. Pure red drives cr to its upper limit of 255.
  for (const Case &c : {Case{254, 140, 107, 171, 92, 188}, Case{255, 0, 0, 76, 85, 255},
                        Case{255, 255, 255, 255, 128, 128}, Case{0, 0, 0, 0, 128, 128}}) {
    const BeautyColour colour = Beauty_RgbToYCbCr(c.r, c.g, c.b);
    EXPECT_EQ(colour.y, c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(colour.cb, c.cb);
    EXPECT_EQ(colour.cr, c.cr);
  }
}

TEST_F(ConfigurationTest, TakesTheFourVersionsAndRefusesOthers) {
  for (std::uint32_t size : {80u, 88u, 96u, 200u})
    EXPECT_EQ(apply(sized(size)), FaceStatus_Ok) << size;
  // Sizes have to match exactly: 100 and 199 lie between accepted sizes and are refused, not
  // treated as the next smaller version.
  for (std::uint32_t size : {0u, 100u, 199u})
    EXPECT_EQ(apply(sized(size)), FaceStatus_BadArgument) << size;
}

TEST_F(ConfigurationTest, SizeNinetySixCarriesSlimmingButNotCatchlight) {
  // The full-size configuration comes first so that the state holds a catchlight which the smaller
  // one can be seen to leave alone.
  BeautyConfig full = sized(200);
  full.bytes[BeautyBlock_Catchlight + 4] = 9;
  Beauty_SetConfigWord(&full, BeautyBlock_Catchlight + 8, 4);
  ASSERT_EQ(apply(full), FaceStatus_Ok);
  BeautyConfig c = sized(96);
  c.bytes[BeautyBlock_Slimming + 4] = 40;
  ASSERT_EQ(apply(c), FaceStatus_Ok);
  EXPECT_EQ(state().slimLevel, 40);
  EXPECT_NE(state().enabledFeatures & BeautyFeature_FaceSlimming, 0u);
  EXPECT_EQ(state().catchlightType, 4) << "blocks the size does not carry stay as they were";
  EXPECT_NE(state().enabledFeatures & BeautyFeature_Catchlight, 0u);
  // Size 88 carries no slimming block.
  c = sized(88);
  ASSERT_EQ(apply(c), FaceStatus_Ok);
  // Still the 40 stored by the size 96 configuration.
  EXPECT_EQ(state().slimLevel, 40);
}

TEST_F(ConfigurationTest, StylesAreClampedAndColoursConverted) {
  BeautyConfig c = sized(200);
  c.bytes[BeautyBlock_Eyeshadow + 4] = 10;
  c.bytes[BeautyBlock_Eyeshadow + 5] = 9;
  c.bytes[BeautyBlock_Mascara + 4] = 10;
  c.bytes[BeautyBlock_Mascara + 5] = 0;
  c.bytes[BeautyBlock_Mascara + 6] = 7;
  c.bytes[BeautyBlock_Blush + 4] = 10;
  c.bytes[BeautyBlock_Blush + 5] = 255;
  ASSERT_EQ(apply(c), FaceStatus_Ok);
  // Out-of-range styles move to the nearest limit and do not fail the call: eyeshadow 9 becomes 4,
  // mascara 0 becomes 1 and 7 becomes 6.
  EXPECT_EQ(state().eyeshadowType, 4);
  EXPECT_EQ(state().mascaraStyle1, 1);
  EXPECT_EQ(state().mascaraStyle2, 6);
  // The state holds the converted colour, not the bytes given: luma 76 first and cr 255 last, as
  // for pure red in the colour test.
  EXPECT_EQ(state().blushColour[0], 76);
  EXPECT_EQ(state().blushColour[2], 255);
}

// Broken blocks and out-of-range settings anywhere: nothing of the configuration is taken.
TEST_F(ConfigurationTest, ARefusedConfigurationStoresNothing) {
  // An accepted configuration goes in first, so a refusal that cleared the state would show as a
  // lost teeth level of 50.
  BeautyConfig good = sized(200);
  good.bytes[BeautyBlock_Teeth + 4] = 50;
  ASSERT_EQ(apply(good), FaceStatus_Ok);
  struct Case {
    const char *name;
    std::uint32_t offset;
    std::uint32_t word;
  };
  for (const Case &bad :
       {Case{"toning block size", BeautyBlock_Toning, 16}, Case{"toning mode 3", BeautyBlock_Toning + 12, 3},
        Case{"catchlight type 6", BeautyBlock_Catchlight + 8, 6}}) {
    BeautyConfig c = sized(200);
    c.bytes[BeautyBlock_Smoothing + 4] = 99;
    c.bytes[BeautyBlock_Toning + 4] = 20;
    c.bytes[BeautyBlock_Catchlight + 4] = 20;
    Beauty_SetConfigWord(&c, BeautyBlock_Toning + 8, 1);
    Beauty_SetConfigWord(&c, BeautyBlock_Toning + 12, 1);
    Beauty_SetConfigWord(&c, BeautyBlock_Catchlight + 8, 1);
    Beauty_SetConfigWord(&c, BeautyBlock_Smoothing + 8, 1);
    Beauty_SetConfigWord(&c, BeautyBlock_Smoothing + 12, 1);
    // Written last so that it replaces the word set above; each case then differs from the others
    // by this one word.
    Beauty_SetConfigWord(&c, bad.offset, bad.word);
    EXPECT_EQ(apply(c), FaceStatus_BadArgument) << bad.name;
    EXPECT_EQ(state().smoothLevel, 0) << bad.name << ": the field before the bad one is not taken either";
    EXPECT_EQ(state().teethLevel, 50) << bad.name;
  }
}

TEST_F(ConfigurationTest, AFaceRecordRoundTripsThroughTheLibraryLayout) {
  FaceBeautyConfig face{};
  face.smoothLevel = 200;
  face.smoothType = 3;
  face.smoothMode = 2;
  face.toningColour[0] = 254;
  face.eyeshadowColours[8] = 77;
  face.blemishLevel = 96;
  face.catchlightType = 5;
  BeautyConfig c;
  Beauty_ConfigFromFaceConfig(&face, &c);
  FaceBeautyConfig back;
  Beauty_FaceConfigFromConfig(&c, &back);
  // The comparison covers the whole record, so a field lost or altered on the way through the
  // block fails here, also one that was left zero.
  EXPECT_EQ(std::memcmp(&face, &back, sizeof face), 0);
  EXPECT_EQ(apply(c), FaceStatus_Ok);
  // Only the levels switch features on. The toning and eyeshadow colours and the catchlight type
  // are set too, but their levels are zero and enable nothing.
  EXPECT_EQ(state().enabledFeatures, BeautyFeature_SkinSmoothing | BeautyFeature_BlemishRemoval);
}

} // namespace
