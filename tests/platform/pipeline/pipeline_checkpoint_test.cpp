// Layer 0 started from the pixels kept just before its output looks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/analysisrequest.h"
#include "platform/engine/correctionentrypoints.h"
#include "platform/engine/enginesession.h"
#include "platform/params/vtlparams.h"
#include "platform/pipeline/correctionpipeline.h"
#include "platform/pipeline/layercheckpoint.h"

namespace {

int g_applies = 0;
// fakeCalc hands out this address as the result of an analysis, so it has static lifetime and
// outlasts each session.
VTL_PROFILE_HEADER g_profile{VTL_PROFILE_MAGIC, sizeof(VTL_PROFILE_HEADER), 0, 0, 0, 0, 0, {}, 0};

VTL_PROFILE_HEADER *fakeCalc(const VTL_ENGINE_IMAGE *, const void *, VTL_ENGINE, int, int, void *, void *,
                             void *, int) {
  return &g_profile;
}

// Darkens every byte by a third and chooses the automatic strength 77.
int fakeApply(const VTL_ENGINE_IMAGE *image, VTL_ENGINE, const VTL_PROFILE_HEADER *, VTLCOREPARAM *params,
              void *, int, void *) {
  // The count tells whether the core correction ran. Its effect adds up, 100 becoming 66 and then
  // 44, so a second pass over kept pixels would show in the picture as well.
  ++g_applies;
  for (int y = 0; y < image->height; ++y) {
    std::uint8_t *row = static_cast<std::uint8_t *>(image->pixels) + y * image->stride;
    for (int x = 0; x < image->width * 3; ++x)
      row[x] = static_cast<std::uint8_t>(row[x] * 2 / 3);
  }
  params->iStrength = 77;
  return 0;
}

// Keeps the step numbers, drops the totals, and answers false so that the run goes on.
bool note(unsigned current, unsigned, void *context) {
  static_cast<std::vector<unsigned> *>(context)->push_back(current);
  return false;
}

// A small textured picture, a session over the fake engine and one layer with automatic exposure.
class Checkpoint : public ::testing::Test {
protected:
  // The fakes go in before analyze, which is asked for the engine's results; the layer then turns
  // on automatic exposure, the tool that leads to fakeApply.
  void SetUp() override {
    g_applies = 0;
    m_entries.calc = fakeCalc;
    m_entries.apply = fakeApply;
    m_source.resize(kWidth * 3 * kHeight);
    // Values run from 40 to 219, clear of both ends, which leaves the tools room to show.
    for (std::size_t i = 0; i < m_source.size(); ++i)
      m_source[i] = static_cast<std::uint8_t>(40 + (i * 29) % 180);
    AnalysisRequest request;
    request.analysed = describe(m_source);
    request.preview = describe(m_source);
    request.engineOn = true;
    ASSERT_TRUE(m_session.analyze(request));
    resetLayerParams(m_layer);
    m_layer.bGroupTone = true;
    m_layer.exposureOn = true;
    m_layer.ASSOn = true;
    m_layer.vtOpacity = 100;
  }

  // Borrows the vector's memory without padding, three bytes a pixel; a resize that moves the
  // vector's memory would leave the channel pointers dangling.
  static ImageDescriptor describe(std::vector<std::uint8_t> &pixels) {
    ImageDescriptor d;
    d.width = kWidth;
    d.height = kHeight;
    d.stride = kWidth * 3;
    d.pixelStep = 3;
    for (int c = 0; c < 3; ++c)
      d.channels[c] = pixels.data() + c;
    return d;
  }

  // Layer 0 of the current settings on a copy of the source; the caller sets what to resume or keep.
  std::vector<std::uint8_t> correct(LayerRun run, VTLDetector *detection = nullptr,
                                    std::vector<unsigned> *progress = nullptr) {
    // run is a copy, but its keepInto and resumeFrom pointers still lead to the caller's
    // checkpoint, so what is kept comes back that way.
    run.entries = &m_entries;
    run.engineOn = true;
    run.session = &m_session;
    run.detection = detection;
    run.original = m_source.data();
    if (progress != nullptr) {
      run.report = true;
      run.callback = note;
      run.context = progress;
    }
    // The correction is done in place on a copy, while run.original keeps pointing at the
    // untouched source. The record is built anew on each call, so edits to m_layer between calls
    // count.
    std::vector<std::uint8_t> pixels = m_source;
    EngineParamRecord record;
    record.assignFrom(m_layer);
    applyLayer(describe(pixels), record, run);
    return pixels;
  }

  static constexpr int kWidth = 12;
  static constexpr int kHeight = 5;
  // Declared before m_session, which is built from it; members are initialised in this order.
  CorrectionEntryPoints m_entries;
  EngineSession m_session{m_entries, nullptr};
  std::vector<std::uint8_t> m_source;
  VTLParams m_layer;
};

TEST_F(Checkpoint, AChangeFromTheOutputLooksOnRunsOnlyThoseStepsAndGivesTheFullResult) {
  LayerCheckpoint kept;
  LayerRun first;
  first.keepInto = &kept;
  VTLDetector firstDetection;
  correct(first, &firstDetection);
  ASSERT_EQ(g_applies, 1);
  ASSERT_EQ(kept.pixels.size(), m_source.size());
  EXPECT_TRUE(kept.wroteStrength);
  EXPECT_EQ(kept.autoStrength, 77);

  // Deltas and a finishing curve: steps after the output looks.
  m_layer.bGroupQuickCorrect = true;
  m_layer.iDeltaR = 12;
  m_layer.bGroupFinishing = true;
  m_layer.bFinishExposure = true;
  m_layer.iFinishExposure = 30;
  EngineParamRecord changed;
  changed.assignFrom(m_layer);
  // This is the condition for resuming: the settings of the steps before the output looks are
  // unchanged.
  ASSERT_TRUE(kept.sameBeforeOutputLooks(changed));

  std::vector<unsigned> fullProgress;
  VTLDetector fullDetection;
  const std::vector<std::uint8_t> full = correct(LayerRun(), &fullDetection, &fullProgress);
  ASSERT_EQ(g_applies, 2);

  std::vector<unsigned> resumedProgress;
  VTLDetector resumedDetection;
  LayerRun resumed;
  resumed.resumeFrom = &kept;
  const std::vector<std::uint8_t> fromCheckpoint = correct(resumed, &resumedDetection, &resumedProgress);
  EXPECT_EQ(g_applies, 2) << "the core correction did not run again";
  EXPECT_EQ(fromCheckpoint, full);
  // Shows that the later steps did run: returning the kept pixels as they are would fail here.
  EXPECT_NE(fromCheckpoint, kept.pixels);
  // fakeApply is not called in the resumed run, so the strength reported here has to come from the
  // checkpoint.
  EXPECT_TRUE(resumedDetection.autoStrengthValid);
  EXPECT_EQ(resumedDetection.autoStrength, fullDetection.autoStrength);
  // Progress is the same list as in the full run, although the core correction is not redone.
  EXPECT_EQ(resumedProgress, fullProgress);
}

TEST_F(Checkpoint, OnlyTheOutputStepsMayDiffer) {
  LayerCheckpoint kept;
  kept.record.assignFrom(m_layer);
  struct Case {
    const char *name;
    void (*change)(VTLParams &);
    bool same;
  };
  const Case cases[] = {
      {"output look strength", [](VTLParams &p) { p.iOutLUTstrength = 61; }, true},
      {"output vibrancy", [](VTLParams &p) { p.iBuiltinOutLutVibrancy = 40; }, true},
      {"finishing tint", [](VTLParams &p) { p.iFinishTint = -20; }, true},
      {"exposure strength", [](VTLParams &p) { p.ASSOn = false, p.strength = 140; }, false},
      {"input look strength", [](VTLParams &p) { p.iInLUTstrength = 61; }, false},
      {"opacity", [](VTLParams &p) { p.vtOpacity = 50; }, false},
      {"noise detail", [](VTLParams &p) { p.noiseDetail = 3; }, false},
      {"a group switch over a tool", [](VTLParams &p) { p.bGroupTone = false; }, false},
      {"the finishing group alone", [](VTLParams &p) { p.bGroupFinishing = true; }, true},
  };
  // Each change starts from a fresh copy of the fixture's layer, so cases do not add up. Only
  // records are compared; no picture is corrected.
  for (const Case &c : cases) {
    VTLParams layer = m_layer;
    c.change(layer);
    EngineParamRecord requested;
    requested.assignFrom(layer);
    EXPECT_EQ(kept.sameBeforeOutputLooks(requested), c.same) << c.name;
  }
}

TEST_F(Checkpoint, AStoppedRunOrAMissingLookKeepsNothing) {
  std::atomic<bool> stop{true};
  LayerCheckpoint afterStop;
  LayerRun stopped;
  stopped.keepInto = &afterStop;
  stopped.report = true;
  stopped.stop = &stop;
  correct(stopped);
  // Empty pixels mean that there is nothing to resume from.
  EXPECT_TRUE(afterStop.pixels.empty());

  // An input look is named but no registry holds it: it may be readable later.
  m_layer.bGroupPreprocess = true;
  m_layer.binLUT = true;
  m_layer.inLUT = guidFromHex("00112233445566778899aabbccddeeff");
  m_layer.iInLUTstrength = 100;
  LayerCheckpoint withoutLook;
  LayerRun missing;
  missing.keepInto = &withoutLook;
  correct(missing);
  // The stopped run did not reach the core correction; the one with the missing look did, and
  // still kept no pixels.
  EXPECT_EQ(g_applies, 1);
  EXPECT_TRUE(withoutLook.pixels.empty());
}

} // namespace
