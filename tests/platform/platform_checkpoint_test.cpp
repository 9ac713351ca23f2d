// A preview re-corrected after a change of only its output look, deltas or finishing starts from the
// pixels kept before the output look: every picture must be the bytes of a full correction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "faceengine/kit/md5.h"
#include "platform/base/imagebuffer.h"
#include "platform/ivtlplatform.h"
#include "platform/params/lutkey.h"
#include "platform/vtlplatformwin.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A 9-point look: a gain on red and blue and a gamma on all three.
void writeCube(const fs::path &path, double redGain, double blueGain, double gamma) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  out << "LUT_3D_SIZE 9\n";
  for (int b = 0; b < 9; ++b)
    for (int g = 0; g < 9; ++g)
      for (int r = 0; r < 9; ++r) {
        const double c[3] = {r / 8.0 * redGain, g / 8.0, b / 8.0 * blueGain};
        for (double v : c)
          out << std::pow(std::min(1.0, v), gamma) << ' ';
        out << '\n';
      }
}

LutKey lookKey(const std::string &relative) {
  return guidFromHex(md5Hex(relative));
}

using Change = std::function<void(ParamSet &)>;

class PlatformCheckpoint : public ::testing::Test {
protected:
  void SetUp() override {
    m_photo = m_folder.file("photo.jpg");
    ASSERT_TRUE(writePhotoJpeg(m_photo, 480, 300));
    m_looks = (m_folder.path() / "looks").string();
    writeCube(fs::path(m_looks) / "Output" / "Test" / "warm.cube", 1.15, 0.85, 0.9);
    writeCube(fs::path(m_looks) / "Output" / "Test" / "cool.cube", 0.85, 1.2, 1.05);
    writeCube(fs::path(m_looks) / "Input" / "Test" / "soft.cube", 1.0, 1.05, 1.1);
  }

  // A preview platform, as the window uses, with the photo loaded and analysed.
  PlatformPtr loaded(const std::string &photo) const {
    PlatformPtr platform(VTLPlatform_Create("test", VTL_PLUGIN_DIR, "/tmp", m_looks.c_str(), true, false));
    if (platform && platform->loadImage(photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr) != 0)
      platform.reset();
    return platform;
  }

  // The new-correction defaults with the warm look at 60 percent.
  static ParamSet settings(const std::vector<Change> &changes) {
    ParamSet set;
    VTLParams &layer = set.blocks[0];
    setDefaultParams(layer);
    layer.bGroupLooks = true;
    layer.boutLUT = true;
    layer.outLUT = lookKey("Output/Test/warm.cube");
    layer.iOutLUTstrength = 60;
    for (const Change &change : changes)
      change(set);
    return set;
  }

  static std::vector<std::uint8_t> corrected(IVTLPlatform &platform, ParamSet &set,
                                             VTLDetector *detector = nullptr) {
    platform.applyCorrections(&set.view(), detector, false);
    ImageBuffer copy;
    platform.copyImage(false, false, copy);
    return std::vector<std::uint8_t>(copy.pixels, copy.pixels + copy.byteSize);
  }

  TempDir m_folder;
  std::string m_photo;
  std::string m_looks;
};

const Change kLookAt61 = [](ParamSet &set) { set.blocks[0].iOutLUTstrength = 61; };
const Change kLookAt150 = [](ParamSet &set) { set.blocks[0].iOutLUTstrength = 150; };
const Change kCoolLook = [](ParamSet &set) { set.blocks[0].outLUT = lookKey("Output/Test/cool.cube"); };
const Change kNoLook = [](ParamSet &set) { set.blocks[0].boutLUT = false; };
const Change kManualExposure = [](ParamSet &set) {
  set.blocks[0].ASSOn = false;
  set.blocks[0].strength = 140;
};
const Change kInputLook = [](ParamSet &set) {
  set.blocks[0].bGroupPreprocess = true;
  set.blocks[0].binLUT = true;
  set.blocks[0].inLUT = lookKey("Input/Test/soft.cube");
  set.blocks[0].iInLUTstrength = 70;
};
// The neutral-density look of pre-processing at a strength: a change before every other step.
Change density(int strength) {
  return [strength](ParamSet &set) {
    set.blocks[0].bGroupPreprocess = true;
    set.blocks[0].bNeutralDensity = true;
    set.blocks[0].iNeutralDensity = strength;
  };
}
// A darker oval in the middle, on a local layer.
const Change kVignette = [](ParamSet &set) {
  set.masks[1].type = 2;
  set.masks[1].width = 0.6f;
  set.masks[1].height = 0.6f;
  set.masks[1].feather = 0.4f;
  set.blocks[1].bGroupFinishing = true;
  set.blocks[1].bFinishExposure = true;
  set.blocks[1].iFinishExposure = -40;
};
const Change kDeltasAndFinishing = [](ParamSet &set) {
  set.blocks[0].bGroupQuickCorrect = true;
  set.blocks[0].iDeltaB = 8;
  set.blocks[0].bGroupFinishing = true;
  set.blocks[0].bFinishTemp = true;
  set.blocks[0].iFinishTemp = 30;
  set.blocks[0].bFinishContrast = true;
  set.blocks[0].iFinishContrast = 25;
};

TEST_F(PlatformCheckpoint, EachStepOfASequenceGivesTheBytesOfAFullCorrection) {
  struct Case {
    const char *name;
    std::vector<std::vector<Change>> steps;
  };
  const Case cases[] = {
      {"look strength", {{}, {kLookAt61}, {kLookAt150}}},
      {"look change after a tone change", {{}, {kManualExposure}, {kManualExposure, kCoolLook}}},
      {"tone change after a look change", {{}, {kCoolLook}, {kCoolLook, kManualExposure}}},
      {"input look after an output look", {{}, {kLookAt61}, {kLookAt61, kInputLook}}},
      {"deltas and finishing, then the look off",
       {{}, {kDeltasAndFinishing}, {kDeltasAndFinishing, kNoLook}}},
      {"a local layer over a look change", {{kVignette}, {kVignette, kLookAt150}}},
      // Each step corrects in the buffers and checkpoint storage the step before left.
      {"density steps, then a look change",
       {{density(70)}, {density(71)}, {density(70)}, {density(140)}, {density(140), kLookAt150}}},
  };
  // The same steps on a second platform, each forced to correct in full, and on a new platform each.
  PlatformPtr platform = loaded(m_photo);
  PlatformPtr reference = loaded(m_photo);
  ASSERT_NE(platform, nullptr);
  ASSERT_NE(reference, nullptr);
  for (const Case &c : cases) {
    std::vector<std::uint8_t> previous;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      ParamSet set = settings(c.steps[i]);
      VTLDetector detector;
      const std::vector<std::uint8_t> picture = corrected(*platform, set, &detector);
      ParamSet same = settings(c.steps[i]);
      VTLDetector full;
      full.forceAnalysis = true;
      ASSERT_EQ(picture, corrected(*reference, same, &full)) << c.name << ", step " << i;
      // And against a platform that corrects this photo once: nothing left from earlier steps.
      PlatformPtr fresh = loaded(m_photo);
      ASSERT_NE(fresh, nullptr);
      ParamSet once = settings(c.steps[i]);
      ASSERT_EQ(picture, corrected(*fresh, once)) << c.name << ", step " << i << " against a fresh platform";
      EXPECT_NE(picture, previous) << c.name << ", step " << i << " changed nothing";
      EXPECT_EQ(detector.autoStrengthValid, full.autoStrengthValid) << c.name << ", step " << i;
      EXPECT_EQ(detector.autoStrength, full.autoStrength) << c.name << ", step " << i;
      previous = picture;
    }
  }
  // The last picture against a photo corrected once, on a platform of its own.
  PlatformPtr fresh = loaded(m_photo);
  ASSERT_NE(fresh, nullptr);
  ParamSet last = settings(std::end(cases)[-1].steps.back());
  EXPECT_EQ(corrected(*fresh, last), corrected(*platform, last));
}

std::size_t spareBytes(IVTLPlatform &platform) {
  return static_cast<VTLPlatformWin &>(platform).spareBytes();
}

TEST_F(PlatformCheckpoint, APhotoLeftForAnotherHoldsNoSparesAndStillCorrectsToTheSameBytes) {
  PlatformPtr a = loaded(m_photo);
  PlatformPtr b = loaded(m_photo);
  PlatformPtr fresh = loaded(m_photo);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(fresh, nullptr);
  a->setEditing(true);
  for (int strength : {70, 71, 72}) {
    ParamSet step = settings({density(strength)});
    corrected(*a, step);
  }
  ASSERT_GT(spareBytes(*a), 0u) << "steps on an edited photo keep spares";

  // The user moves to photo B and edits it; photo A is corrected again meanwhile, once synchronously
  // and once on its worker, where a correction still running gives back what it worked in.
  a->setEditing(false);
  b->setEditing(true);
  for (int strength : {80, 81}) {
    ParamSet step = settings({density(strength)});
    corrected(*b, step);
  }
  EXPECT_GT(spareBytes(*b), 0u);
  EXPECT_EQ(spareBytes(*a), 0u);
  ParamSet behind = settings({density(73)});
  const std::vector<std::uint8_t> left = corrected(*a, behind);
  ParamSet later = settings({density(74)});
  ProgressLog log;
  ProgressLog::Request *request = log.newRequest();
  a->applyCorrectionsAsync(&later.view(), &ProgressLog::callback, request);
  log.waitFinal(request);
  EXPECT_EQ(spareBytes(*a), 0u) << "a photo no longer edited keeps what its corrections give back";
  ParamSet once = settings({density(73)});
  EXPECT_EQ(left, corrected(*fresh, once));

  // Back on photo A: its next steps are those of a fresh correction and keep spares again.
  a->setEditing(true);
  for (int strength : {140, 141}) {
    ParamSet step = settings({density(strength)});
    const std::vector<std::uint8_t> picture = corrected(*a, step);
    PlatformPtr other = loaded(m_photo);
    ASSERT_NE(other, nullptr);
    ParamSet same = settings({density(strength)});
    EXPECT_EQ(picture, corrected(*other, same)) << "strength " << strength;
  }
  EXPECT_GT(spareBytes(*a), 0u);
}

TEST_F(PlatformCheckpoint, APhotoCorrectedWithoutBeingEditedHoldsNoSparesUntilItIsEdited) {
  // Corrected again and again in the background, as a preset synchronised forward or a preload does,
  // synchronously and on its worker.
  PlatformPtr behind = loaded(m_photo);
  ASSERT_NE(behind, nullptr);
  const auto sameAsFresh = [this](const std::vector<std::uint8_t> &picture, int strength) {
    PlatformPtr fresh = loaded(m_photo);
    ParamSet once = settings({density(strength)});
    return fresh != nullptr && picture == corrected(*fresh, once);
  };
  for (int strength : {70, 71, 72}) {
    ParamSet step = settings({density(strength)});
    EXPECT_TRUE(sameAsFresh(corrected(*behind, step), strength)) << "strength " << strength;
    EXPECT_EQ(spareBytes(*behind), 0u) << "strength " << strength;
  }
  ParamSet later = settings({density(73)});
  ProgressLog log;
  ProgressLog::Request *request = log.newRequest();
  behind->applyCorrectionsAsync(&later.view(), &ProgressLog::callback, request);
  log.waitFinal(request);
  EXPECT_EQ(spareBytes(*behind), 0u);
  ImageBuffer copy;
  ASSERT_EQ(behind->copyImage(false, false, copy), 0);
  EXPECT_TRUE(sameAsFresh(std::vector<std::uint8_t>(copy.pixels, copy.pixels + copy.byteSize), 73));

  // Once edited it keeps them, and its steps in them are still a fresh correction's.
  behind->setEditing(true);
  for (int strength : {140, 141, 142}) {
    ParamSet step = settings({density(strength)});
    EXPECT_TRUE(sameAsFresh(corrected(*behind, step), strength)) << "strength " << strength;
  }
  EXPECT_GT(spareBytes(*behind), 0u);
}

} // namespace
