// The correction pipeline: progress, stops, skips, local layers and their starting pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

#include "platform/engine/analysisrequest.h"
#include "platform/engine/correctionentrypoints.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/engineview.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/looks/lookregistry.h"
#include "platform/params/vtlparams.h"
#include "platform/pipeline/correctionpipeline.h"

namespace {

using Calls = std::vector<std::pair<unsigned, unsigned>>;

struct Recorder {
  Calls calls;
  // Answer true (stop) when this step is reported; -1 never.
  long stopAt = -1;
};

bool record(unsigned current, unsigned total, void *context) {
  auto *recorder = static_cast<Recorder *>(context);
  recorder->calls.emplace_back(current, total);
  // Compared as signed long, so the -1 that means no stop does not turn into a large step number.
  return static_cast<long>(current) == recorder->stopAt;
}

// A layered set of four reset layers (no correction at all) with layer 0 on the whole image.
struct Layers {
  // Mask 0 gets type 1, the whole image. The other masks keep their defaults, and a test switches
  // a layer on by setting its type.
  Layers() {
    for (VTLParams &block : blocks) {
      resetLayerParams(block);
    }
    masks[0].type = 1;
  }
  // The records are taken from blocks and masks at the moment of the call, so a test that edits
  // either has to call this again.
  EngineParamStack stack() const {
    EngineView view;
    view.count = kParamLayerCount;
    view.blocks = blocks;
    view.masks = masks;
    view.cropFrame = &crop;
    EngineParamStack mapped(4);
    mapped.assignFromView(view);
    return mapped;
  }
  VTLParams blocks[kParamLayerCount];
  LayerMask masks[kParamLayerCount];
  CropFrame crop;
};

// A platform-like owner of the working images around one correction context.
struct Platform {
  // The session is built from entries, which is why entries is declared before it. The context
  // then holds pointers to members and lambdas that capture this, so a Platform has to stay where
  // it was built.
  Platform(int width = 8, int height = 6) : session(entries, nullptr) {
    source.allocateImage(width, height, 8, 3);
    for (std::size_t i = 0; i < source.byteSize; ++i) {
      source.pixels[i] = static_cast<std::uint8_t>(60 + (i * 13) % 120);
    }
    context.session = &session;
    context.previewSource = &source;
    context.previewApplied = &previewApplied;
    context.fullApplied = &fullApplied;
    context.detection = &detection;
    context.imagesLock = &imagesLock;
    context.cancel = &cancel;
    context.onCorrectionWorker = [this] { return onWorker; };
    // Counts each result and copies its bytes, padding included, so that a test can look at them
    // after the run.
    context.publish = [this](const ImageBuffer &corrected, bool) {
      ++published;
      last.assign(corrected.pixels, corrected.pixels + corrected.byteSize);
    };
  }
  // Without this call a run counts as synchronous: no progress is reported and the stop flag is
  // ignored. The recorder has to outlive the run.
  void async(Recorder &recorder) {
    onWorker = true;
    context.progressCallback = record;
    context.progressContext = &recorder;
  }

  CorrectionEntryPoints entries;
  EngineSession session;
  ImageBuffer source;
  EngineParamStack previewApplied{4};
  EngineParamStack fullApplied{4};
  VTLDetector detection;
  std::mutex imagesLock;
  std::atomic<bool> cancel{false};
  bool onWorker = false;
  int published = 0;
  std::vector<std::uint8_t> last;
  CorrectionContext context;
};

Calls sequence(std::initializer_list<unsigned> steps, unsigned total) {
  Calls calls;
  for (unsigned s : steps) {
    calls.emplace_back(s, total);
  }
  return calls;
}

ImageDescriptor describe(std::vector<std::uint8_t> &pixels, int width, int height) {
  ImageDescriptor d;
  d.width = width;
  d.height = height;
  d.stride = width * 3;
  d.pixelStep = 3;
  d.channels[0] = pixels.data();
  d.channels[1] = pixels.data() + 1;
  d.channels[2] = pixels.data() + 2;
  return d;
}

} // namespace

TEST(PipelineRun, ProgressOfOneAndTwoLayersAndOfASkip) {
  Platform platform;
  Recorder recorder;
  platform.async(recorder);
  Layers layers;
  runCorrection(platform.context, layers.stack(), nullptr, false);
  EXPECT_EQ(recorder.calls, sequence({0, 1, 2, 3, 4, 5, 6, 7, 8, 10}, 10));
  EXPECT_EQ(platform.published, 1);

  recorder.calls.clear();
  // The same stack again is recognised by the copy kept from the last run. The skip reports 0 and
  // then 11, one past the total, and publishes nothing.
  runCorrection(platform.context, layers.stack(), nullptr, false);
  EXPECT_EQ(recorder.calls, sequence({0, 11}, 10));
  EXPECT_EQ(platform.published, 1);

  // A second active layer doubles the total to 20 and changes the stack, so the run is not
  // skipped. Here 11 is an ordinary step, so a listener has to compare it with the total.
  layers.masks[2].type = 1;
  recorder.calls.clear();
  runCorrection(platform.context, layers.stack(), nullptr, false);
  EXPECT_EQ(recorder.calls, sequence({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 20}, 20));
  EXPECT_EQ(platform.published, 2);
}

TEST(PipelineRun, SkipReturnsTheStoredDetectionAndForcingRunsAgain) {
  Platform platform;
  Layers layers;
  VTLDetector detector;
  runCorrection(platform.context, layers.stack(), &detector, false);
  EXPECT_TRUE(detector.valid);
  EXPECT_TRUE(platform.detection.valid);
  ASSERT_EQ(platform.published, 1);

  VTLDetector again;
  // Set to a value the stored detection does not have: the skip must overwrite it with false.
  again.noiseDetected = true;
  runCorrection(platform.context, layers.stack(), &again, false);
  EXPECT_EQ(platform.published, 1);
  EXPECT_TRUE(again.valid);
  EXPECT_FALSE(again.noiseDetected);

  VTLDetector forced;
  // The same stack runs again because of this flag alone, and the flag is still set afterwards.
  forced.forceAnalysis = true;
  runCorrection(platform.context, layers.stack(), &forced, false);
  EXPECT_EQ(platform.published, 2);
  EXPECT_TRUE(forced.forceAnalysis);
  EXPECT_TRUE(forced.valid);

  // A changed request runs; the synchronous caller is never stopped by the stop flag.
  layers.blocks[0].bGroupQuickCorrect = true;
  layers.blocks[0].iDeltaG = 5;
  platform.cancel = true;
  runCorrection(platform.context, layers.stack(), nullptr, false);
  EXPECT_EQ(platform.published, 3);
}

TEST(PipelineRun, AStopPublishesNothing) {
  for (long stopAt : {0L, 1L, 5L}) {
    Platform platform;
    Recorder recorder;
    recorder.stopAt = stopAt;
    platform.async(recorder);
    Layers layers;
    const VTLDetector before = platform.detection;
    runCorrection(platform.context, layers.stack(), nullptr, false);
    EXPECT_EQ(platform.published, 0) << stopAt;
    EXPECT_FALSE(platform.detection.valid) << stopAt;
    // Had the stopped run stored its stack, the same request would be skipped the next time
    // although its picture was not published.
    EXPECT_FALSE(platform.previewApplied == layers.stack()) << "the last stack stays fresh";
    (void)before;
  }
  Platform cancelled;
  Recorder recorder;
  cancelled.async(recorder);
  // The flag stops the run without the callback's answer: step 0 is still reported, and nothing
  // after it.
  cancelled.cancel = true;
  runCorrection(cancelled.context, Layers().stack(), nullptr, false);
  EXPECT_EQ(recorder.calls, sequence({0}, 10));
  EXPECT_EQ(cancelled.published, 0);
}

TEST(PipelineRun, NoSourceOrSessionLeavesTheDetectorZeroed) {
  Platform platform;
  platform.context.session = nullptr;
  VTLDetector detector;
  // Filled in beforehand, so the checks show that the run clears the caller's struct even when it
  // can do nothing.
  detector.valid = true;
  detector.autoStrength = 9;
  runCorrection(platform.context, Layers().stack(), &detector, false);
  EXPECT_FALSE(detector.valid);
  EXPECT_EQ(detector.autoStrength, 0);
  EXPECT_EQ(platform.published, 0);
}

TEST(PipelineLayer, AStopSkipsTheGatedStepsButTheFinishingStillRuns) {
  // Pre-exposure (before the first check) darkens; the opacity fade would restore the original; the
  // deltas come after the stop.
  const std::vector<std::uint8_t> original = {100, 120, 140, 160, 180, 200};
  for (bool stop : {false, true}) {
    std::vector<std::uint8_t> pixels = original;
    EngineParamStack stack(1);
    EngineParamRecord &r = stack.record(0);
    VTLParams p;
    resetLayerParams(p);
    p.bGroupPreprocess = true;
    p.bPreprocessEV = true;
    p.iPreprocessEV = 40;
    p.bGroupQuickCorrect = true;
    p.iDeltaR = 10;
    // At opacity 0 the fade gives back the original completely, so whether sample 0 is dark tells
    // if the fade ran.
    p.vtOpacity = 0;
    r.assignFrom(p);
    std::atomic<bool> flag{stop};
    LayerRun run;
    run.original = original.data();
    run.report = true;
    // Starts as if two steps had gone by. It ends at 9 in both passes: a stop skips work but not
    // the counting.
    run.step = 2;
    run.total = 10;
    run.stop = &flag;
    const bool finished = applyLayer(describe(pixels, 2, 1), r, run);
    EXPECT_EQ(finished, !stop);
    EXPECT_EQ(run.step, 9u);
    if (stop) {
      // Darkened, not faded back; red (third sample, blue first) still gets its delta.
      EXPECT_LT(pixels[0], original[0]);
      // Red starts at 140: 140 * 140 / 255 is 76 after the darkening, and the delta makes it 86.
      EXPECT_EQ(pixels[2], std::min(255, (140 * 140 / 255) + 10));
    } else {
      // The delta comes after the fade, so it shows in full: red goes from 140 to 150, while blue
      // is back at 100.
      EXPECT_EQ(pixels[0], original[0]);
      EXPECT_EQ(pixels[2], original[2] + 10);
    }
  }
}

TEST(PipelineStack, LocalLayersStartFromTheirOwnPixels) {
  struct Case {
    const char *name;
    int activeMasks[3];
    int blue, green, red;
  };
  // Layer 1 adds red, layer 2 green, layer 3 blue; whole-image masks replace the picture by the layer.
  const Case cases[] = {
      {"all three: layer 2 restarts from layer 0, layer 3 from the blend", {1, 1, 1}, 30, 20, 0},
      {"layers 2 and 3", {0, 1, 1}, 30, 20, 0},
      {"layer 2 alone", {0, 1, 0}, 0, 20, 0},
      {"layers 1 and 3", {1, 0, 1}, 30, 0, 10},
  };
  for (const Case &c : cases) {
    Layers layers;
    const int deltas[3][3] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
    // All three layers get their delta in each case, so the masks alone decide what shows.
    for (int i = 1; i <= 3; ++i) {
      layers.masks[i].type = c.activeMasks[i - 1];
      layers.blocks[i].bGroupQuickCorrect = true;
      layers.blocks[i].iDeltaR = deltas[i - 1][0];
      layers.blocks[i].iDeltaG = deltas[i - 1][1];
      layers.blocks[i].iDeltaB = deltas[i - 1][2];
    }
    EngineParamStack stack = layers.stack();
    std::vector<std::uint8_t> pixels(4 * 4 * 3, 100);
    LayerRun run;
    // With all three on, layer 1 makes red 110, but layer 2 restarts from 100, 100, 100 and
    // replaces the picture with green 120, losing the red. Layer 3 goes on from there and adds
    // blue, for 130, 120, 100.
    EXPECT_TRUE(applyParameterStack(describe(pixels, 4, 4), stack, run));
    EXPECT_EQ(pixels[0], 100 + c.blue) << c.name;
    EXPECT_EQ(pixels[1], 100 + c.green) << c.name;
    EXPECT_EQ(pixels[2], 100 + c.red) << c.name;
  }
}

TEST(PipelineStack, LocalLayerBlendsThroughItsMask) {
  Layers layers;
  layers.masks[1].type = 2;
  layers.masks[1].width = 0.4f;
  layers.masks[1].height = 0.4f;
  // Without a feather the centre takes the full delta and the corner none, so exact values can be
  // expected.
  layers.masks[1].feather = 0.0f;
  layers.blocks[1].bGroupQuickCorrect = true;
  layers.blocks[1].iDeltaG = 50;
  EngineParamStack stack = layers.stack();
  const int size = 64;
  std::vector<std::uint8_t> pixels(size * size * 3, 100);
  LayerRun run;
  applyParameterStack(describe(pixels, size, size), stack, run);
  auto green = [&](int x, int y) { return pixels[static_cast<std::size_t>((y * size + x) * 3 + 1)]; };
  EXPECT_EQ(green(size / 2, size / 2), 150);
  EXPECT_EQ(green(2, 2), 100);
  layers.masks[1].invert = true;
  // The inverted mask reaches the run only through a new stack, and the picture is reset because
  // the first run worked in place.
  stack = layers.stack();
  std::fill(pixels.begin(), pixels.end(), 100);
  applyParameterStack(describe(pixels, size, size), stack, run);
  EXPECT_EQ(green(size / 2, size / 2), 100);
  EXPECT_EQ(green(2, 2), 150);
}

TEST(PipelineLayer, ColourDeltas) {
  struct Case {
    bool blueFirst;
    bool sixteenBit;
  };
  for (const Case &c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    const int step = c.sixteenBit ? 2 : 1;
    // Five pixels: wide enough that four samples a pixel mean alpha.
    std::vector<std::uint8_t> pixels(20 * static_cast<std::size_t>(step), 0);
    ImageDescriptor d;
    d.depth = c.sixteenBit ? 1 : 0;
    d.width = 5;
    d.height = 1;
    d.stride = 20 * step;
    d.pixelStep = 4 * step;
    d.channels[0] = pixels.data();
    d.channels[1] = pixels.data() + step;
    d.channels[2] = pixels.data() + 2 * step;
    // sample and set count samples, not bytes: 3 and 7 are the fourth samples of the first two
    // pixels.
    auto sample = [&](int i) -> int {
      if (c.sixteenBit) {
        return reinterpret_cast<std::uint16_t *>(pixels.data())[i];
      }
      return pixels[static_cast<std::size_t>(i)];
    };
    auto set = [&](int i, int v) {
      if (c.sixteenBit) {
        reinterpret_cast<std::uint16_t *>(pixels.data())[i] = static_cast<std::uint16_t>(v);
      } else {
        pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
      }
    };
    const int top = c.sixteenBit ? 65535 : 255;
    // A delta is given in 8-bit levels and moves a 16-bit sample by 256 for each, so 10 + 3
    // becomes 13 * 256 = 3328.
    const int unit = c.sixteenBit ? 256 : 1;
    set(0, 10 * unit), set(1, 10 * unit), set(2, 10 * unit), set(3, 42);
    set(4, top - unit), set(5, top - unit), set(6, top - unit), set(7, 43);
    // Green would fall from 10 to -10 and stops at 0. In the second pixel, with blue first, 3
    // units on top of top - unit stop at top; at 16 bits 65279 + 768 = 66047 would wrap without
    // the clamp.
    applyColourDeltas(d, 5, -20, 3, c.blueFirst);
    const int first = c.blueFirst ? 3 : 5;
    const int third = c.blueFirst ? 5 : 3;
    EXPECT_EQ(sample(0), (10 + first) * unit);
    EXPECT_EQ(sample(1), 0);
    EXPECT_EQ(sample(2), (10 + third) * unit);
    EXPECT_EQ(sample(3), 42);
    EXPECT_EQ(sample(4), top);
    EXPECT_EQ(sample(7), 43);
  }
}

TEST(PipelineLayer, FinishingLooksComeFromTheBuiltInFolder) {
  LookRegistry looks(VTL_PLUGIN_DIR, "");
  // The registry has to scan its folders before the run, since the finishing tool takes its look
  // from there.
  looks.scanLookFolders(true);
  VTLParams p;
  resetLayerParams(p);
  p.bGroupFinishing = true;
  p.bFinishSaturation = true;
  for (int saturation : {-100, 0}) {
    p.iFinishSaturation = saturation;
    EngineParamRecord r;
    r.assignFrom(p);
    std::vector<std::uint8_t> pixels = {40, 90, 220, 200, 60, 30};
    const std::vector<std::uint8_t> before = pixels;
    LayerRun run;
    run.looks = &looks;
    applyLayer(describe(pixels, 2, 1), r, run);
    if (saturation == 0) {
      // The negative look at strength 0 changes nothing.
      EXPECT_EQ(pixels, before);
    } else {
      // Fully desaturated, the samples of a pixel meet at one grey; the 2 levels leave room for
      // rounding.
      EXPECT_NEAR(pixels[0], pixels[1], 2);
      EXPECT_NEAR(pixels[1], pixels[2], 2);
      EXPECT_NEAR(pixels[3], pixels[5], 2);
    }
  }
}

TEST(PipelineRun, NarrowImagesKeepThreeSamplesAPixel) {
  // Rows of two pixels are padded to eight bytes, as long as two pixels of four samples.
  Platform platform(2, 3);
  Layers layers;
  layers.blocks[0].bGroupQuickCorrect = true;
  layers.blocks[0].iDeltaR = 10;
  runCorrection(platform.context, layers.stack(), nullptr, false);
  ASSERT_EQ(platform.published, 1);
  for (int y = 0; y < 3; ++y) {
    const std::uint8_t *before = platform.source.row(y);
    // The published copy is read with the source's stride, 8 bytes for 6 bytes of picture, and
    // only those 6 are compared.
    const std::uint8_t *after = platform.last.data() + y * platform.source.stride;
    for (int i = 0; i < 6; ++i) {
      // Red is at 2 and 5. With four samples a pixel it would be looked for at 2 and 6, and byte 5
      // would keep its old value.
      EXPECT_EQ(after[i], before[i] + (i % 3 == 2 ? 10 : 0)) << y << ":" << i;
    }
  }
}

namespace {

// Stand-ins for the outside libraries that record how the pipeline calls them.
struct LibraryCalls {
  int apply = 0;
  int applyFormat = -1;
  int strengthSent = -1;
  int redEye = 0;
  int redEyeFormat = -1;
};
LibraryCalls g_calls;
VTL_PROFILE_HEADER g_profile{VTL_PROFILE_MAGIC, sizeof(VTL_PROFILE_HEADER), 0, 0, 0, 0, 0, {}, 0};

VTL_PROFILE_HEADER *fakeCalc(const VTL_ENGINE_IMAGE *, const void *, VTL_ENGINE, int, int, void *, void *,
                             void *, int) {
  return &g_profile;
}

int fakeApply(const VTL_ENGINE_IMAGE *image, VTL_ENGINE, const VTL_PROFILE_HEADER *, VTLCOREPARAM *params,
              void *, int, void *) {
  ++g_calls.apply;
  g_calls.applyFormat = image->format;
  // Read before it is overwritten: the pipeline sends one value in and finds the chosen strength,
  // 77, in the same field.
  g_calls.strengthSent = params->iStrength;
  params->iStrength = 77;
  return 0;
}

int fakeDetect(void *, void *, int, int, int, int, void *regions) {
  // One region is reported, so the pipeline has something to correct and goes on to fakeCorrect.
  static_cast<RedEyeRegionList *>(regions)->count = 1;
  return 0;
}

int fakeCorrect(void *image, void *, void *, void *, int) {
  ++g_calls.redEye;
  g_calls.redEyeFormat = static_cast<RedEyeImageRecord *>(image)->format;
  return 0;
}

} // namespace

TEST(PipelineLibraries, CoreCorrectionAndRedEyeCallTheLibraries) {
  CorrectionEntryPoints entries;
  entries.calc = fakeCalc;
  entries.apply = fakeApply;
  entries.reDetectAutoEx = fakeDetect;
  entries.reCorrectRegions = fakeCorrect;
  for (int opacity : {100, 0}) {
    g_calls = LibraryCalls{};
    Platform platform(40, 30);
    EngineSession session(entries, nullptr);
    AnalysisRequest request;
    request.analysed = describeImage(platform.source);
    request.preview = describeImage(platform.source);
    request.engineOn = true;
    request.redEyeOn = true;
    ASSERT_TRUE(session.analyze(request));
    // Replaces the platform's own session, which has had no analysis and whose entry points were
    // not set.
    platform.context.session = &session;
    platform.context.entries = &entries;
    platform.context.engineOn = true;
    platform.context.redEyeOn = true;
    Layers layers;
    layers.blocks[0].bGroupTone = true;
    layers.blocks[0].exposureOn = true;
    layers.blocks[0].ASSOn = true;
    layers.blocks[0].bGroupEyes = true;
    layers.blocks[0].redeye = 1;
    layers.blocks[0].vtOpacity = opacity;
    VTLDetector detector;
    runCorrection(platform.context, layers.stack(), &detector, false);
    ASSERT_EQ(platform.published, 1);
    // Red-eye removal runs at both opacities, unlike the core correction.
    EXPECT_EQ(g_calls.redEye, 1);
    EXPECT_EQ(g_calls.redEyeFormat, 2) << "8-bit blue first";
    if (opacity == 100) {
      EXPECT_EQ(g_calls.apply, 1);
      EXPECT_EQ(g_calls.applyFormat, 0) << "8-bit blue first";
      EXPECT_EQ(g_calls.strengthSent, 0) << "automatic strength sends 0";
      EXPECT_TRUE(detector.autoStrengthValid);
      EXPECT_EQ(detector.autoStrength, 77);
    } else {
      // No core correction at opacity 0, and the fade brings back the original.
      EXPECT_EQ(g_calls.apply, 0);
      EXPECT_TRUE(std::equal(platform.last.begin(), platform.last.end(), platform.source.pixels));
    }
  }
}

namespace {

class CountingFaceEngine : public FaceEngineAdapter {
public:
  // Claims that an engine is installed; beautify below then records its arguments and changes no
  // pixel.
  bool faceEnginePresent() const override { return true; }
  bool beautify(const EngineParamRecord &record, const ImageDescriptor &, bool blueFirst,
                bool useRecommendations, bool relative, EngineSession *) override {
    ++calls;
    smoothing = record.fbSmooth;
    // True only when all three arguments are, so one check covers them.
    flags = blueFirst && useRecommendations && relative;
    return true;
  }
  int calls = 0;
  int smoothing = 0;
  bool flags = false;
};

} // namespace

TEST(PipelineLayer, BeautificationGoesThroughTheFaceEngineAdapter) {
  for (bool stop : {false, true}) {
    VTLParams p;
    resetLayerParams(p);
    p.bGroupSkin = true;
    p.fbSmoothOn = true;
    p.fbSmooth = 60;
    EngineParamRecord r;
    r.assignFrom(p);
    std::vector<std::uint8_t> pixels(2 * 3, 90);
    CountingFaceEngine faces;
    std::atomic<bool> flag{stop};
    LayerRun run;
    run.faces = &faces;
    run.report = true;
    run.stop = &flag;
    applyLayer(describe(pixels, 2, 1), r, run);
    // Beautification is one of the steps that a stop skips, so the adapter must not be reached.
    EXPECT_EQ(faces.calls, stop ? 0 : 1);
    if (!stop) {
      EXPECT_EQ(faces.smoothing, 60);
      EXPECT_TRUE(faces.flags);
    }
  }
}
