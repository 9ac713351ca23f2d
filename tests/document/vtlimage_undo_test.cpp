/*
 * Drives one VtlImage through preset, slider, crop and parameter changes and checks its undo
 * history, its state signals and the values that undo and redo bring back. The fixture replaces
 * the image's clock with a number the tests set, so merging by time needs no waiting. Most checks
 * pair the length of the undo stack with the property mask of the last state signal. Presets reach
 * the image through shared pointers, so a test can compare both which object is in use and what it
 * contains.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

#include "document/detectorrecords.h"
#include "document/vtlimage.h"
#include "model/qvtlparams.h"
#include "model/uberparams.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/paramoperations.h"
#include "presets/presetgroup.h"

namespace {

// An image whose undo steps take their time from the test.
class UndoTest : public ::testing::Test {
protected:
  // The clock reads m_now at the moment of the call, so a test moves time just by changing that
  // field.
  void SetUp() override {
    m_image.setClock([this] { return m_now; });
  }

  // The rectangle is in fractions of the image: with a width of 0.5, x may go up to 0.5 before the
  // crop passes the right edge.
  CropSettings cropAt(double x) const {
    CropSettings settings;
    settings.enabled = true;
    settings.cropRect = QRectF(x, 0.0, 0.5, 0.5);
    return settings;
  }

  // Automatic strength is switched off so that the given strength counts. The preset joins
  // m_group, which makes it a stored one, unlike the groupless copies that edits create.
  QSharedPointer<Preset> storedPreset(int strength) {
    QSharedPointer<Preset> preset(new Preset());
    preset->paramsBlock(0).ASSOn = false;
    preset->paramsBlock(0).strength = strength;
    m_group.appendPreset(preset);
    return preset;
  }

  qint64 m_now = 1000000;
  VtlImage m_image{QStringLiteral("/photos/a.jpg")};
  PresetGroup m_group{QStringLiteral("group")};
};

// Argument 1 of the signal is a bit mask of the changed properties. The spy must already hold a
// signal, as last() on an empty list is invalid.
int lastProps(const QSignalSpy &spy) {
  return spy.last().at(1).toInt();
}

} // namespace

TEST_F(UndoTest, MergeableStepsCollapseWhilePausesStayWithinTheWindow) {
  const struct {
    const char *name;
    // Each pause is measured from the previous change, not the first: 0, 500, 1100 spans 1100 ms
    // yet stays one step, since its pauses are 500 and 600 ms.
    std::vector<qint64> times;
    PushOption option;
    int steps;
  } cases[] = {
      {"500 then 600 ms apart", {0, 500, 1100}, MERGEABLE, 1},
      {"pause of 700 ms", {0, 700}, MERGEABLE, 1},
      {"pause of 701 ms", {0, 701}, MERGEABLE, 2},
      {"new steps never merge", {0, 10, 20}, NEW_STEP, 3},
  };
  for (const auto &c : cases) {
    VtlImage image(QStringLiteral("/photos/b.jpg"));
    qint64 now = 0;
    image.setClock([&now] { return now; });
    // As the open-file manager does: the slider's base becomes the preset's values.
    image.setPreset(QSharedPointer<Preset>(new Preset()), QString(), NO_UNDO);
    // Starting at 110 makes even the first value differ from the resting 100, so it is a real
    // change.
    int value = 110;
    for (qint64 t : c.times) {
      now = t;
      image.setUberValue(value, c.option);
      value += 10;
    }
    EXPECT_EQ(image.undoStack()->count(), c.steps) << c.name;
    // Undoing everything returns to the starting slider position.
    while (image.undoStack()->canUndo())
      image.undoStack()->undo();
    EXPECT_EQ(image.uberParams()->uberStrength, 100) << c.name;
  }
}

TEST_F(UndoTest, DifferentKindsOfChangeDoNotMerge) {
  m_image.setUberValue(120, MERGEABLE);
  // 10 ms is far inside the merge window, so only the difference in kind can keep the steps apart.
  m_now += 10;
  m_image.setCropSettings(cropAt(0.1), MERGEABLE);
  EXPECT_EQ(m_image.undoStack()->count(), 2);
}

TEST_F(UndoTest, UndoAndRedoRestoreStatesAndSayWhatChanged) {
  const QSharedPointer<Preset> start = m_image.preset();
  const QSharedPointer<Preset> stored = storedPreset(40);
  QSignalSpy states(&m_image, &VtlImage::requestStateChange);
  QSignalSpy latest(&m_image, &VtlImage::requestLatestPersistentPresetChange);

  m_image.setPreset(stored, QStringLiteral("preset"));
  EXPECT_EQ(m_image.preset(), stored);
  EXPECT_EQ(latest.count(), 1);
  EXPECT_TRUE(lastProps(states) & CORRECTIONS);
  const SharedVtlImageState afterPreset = m_image.state();

  m_image.setCropSettings(cropAt(0.2));
  // Equality, not a bit test: a crop must report nothing else, whereas a preset may set several
  // bits.
  EXPECT_EQ(lastProps(states), CROP);

  m_image.undoStack()->undo();
  EXPECT_EQ(m_image.state(), afterPreset);
  EXPECT_EQ(lastProps(states), CROP);
  m_image.undoStack()->undo();
  EXPECT_EQ(m_image.preset(), start);
  EXPECT_TRUE(lastProps(states) & CORRECTIONS);
  // The uber base follows the preset that came back, so the uber records differ too.
  EXPECT_TRUE(lastProps(states) & UBER);

  m_image.undoStack()->redo();
  EXPECT_EQ(m_image.preset(), stored);
  m_image.undoStack()->redo();
  EXPECT_EQ(m_image.cropSettings(), cropAt(0.2));
  EXPECT_EQ(m_image.undoStack()->count(), 2);
}

TEST_F(UndoTest, UnchangedValuesPushNothing) {
  QSignalSpy states(&m_image, &VtlImage::requestStateChange);
  const QSharedPointer<Preset> stored = storedPreset(40);
  m_image.setPreset(stored, QStringLiteral("preset"));
  ASSERT_EQ(states.count(), 1);

  // The same preset object, even with new content.
  stored->paramsBlock(0).strength = 90;
  m_image.setPreset(stored, QStringLiteral("preset"));
  m_image.setCropSettings(m_image.cropSettings());
  CropSettings nearly = m_image.cropSettings();
  // The spacing of doubles near 1.0 is about 2e-16, so an exact comparison would see this width as
  // changed; the image has to compare with a tolerance.
  nearly.cropRect.setWidth(1.0 + 1e-14);
  m_image.setCropSettings(nearly);
  m_image.setCorrectionParams(m_image.preset()->paramsBlock(0), QStringLiteral("tone"));
  m_image.setCorrectionParamsGF(*m_image.preset()->params(), QStringLiteral("gf"));
  m_image.setCorrectionParamsRaw(QSharedPointer<VTLRAWParams>());
  // A new object with equal content: raw parameters are compared by value, and the null passed
  // just before is ignored.
  m_image.setCorrectionParamsRaw(QSharedPointer<VTLRAWParams>(new VTLRAWParams(*m_image.rawParams())));
  EXPECT_EQ(states.count(), 1);
  EXPECT_EQ(m_image.undoStack()->count(), 1);
}

TEST_F(UndoTest, EditedParametersLeaveTheStoredPresetAlone) {
  const QSharedPointer<Preset> stored = storedPreset(40);
  m_image.setPreset(stored, QStringLiteral("preset"));
  VTLParams edited = m_image.preset()->paramsBlock(0);
  edited.strength = 75;
  m_image.setCorrectionParams(edited, QStringLiteral("tone"));
  EXPECT_EQ(m_image.preset()->paramsBlock(0).strength, 75);
  // The edit went into a preset of its own outside any group, while the stored one stays the
  // latest persistent preset.
  EXPECT_FALSE(m_image.preset()->hasGroup());
  EXPECT_EQ(stored->paramsBlock(0).strength, 40);
  EXPECT_EQ(m_image.latestPersistentPreset(), stored);

  QSharedPointer<VTLRAWParams> raw(new VTLRAWParams(*m_image.rawParams()));
  raw->customSettings = true;
  raw->exposure = 1.5f;
  QSignalSpy states(&m_image, &VtlImage::requestStateChange);
  m_image.setCorrectionParamsRaw(raw);
  EXPECT_EQ(m_image.rawParams(), raw);
  EXPECT_TRUE(lastProps(states) & RAW);
}

TEST_F(UndoTest, RebasingTheStrengthKeepsTheSliderPosition) {
  m_image.setPreset(storedPreset(40), QStringLiteral("preset"));
  m_image.setUberValue(150, NEW_STEP);
  const VTLParams scaled = m_image.preset()->paramsBlock(0);
  EXPECT_EQ(m_image.uberParams()->uberStrength, 150);
  EXPECT_EQ(m_image.uberParams()->uberBias, 0);

  VTLParams edited = scaled;
  edited.contrast = 0.9f;
  m_image.setCorrectionParams(edited, QStringLiteral("tone"));
  const UberParams &uber = *m_image.uberParams();
  EXPECT_EQ(uber.uberStrength, 150);
  // The edited values become the new base at slider 150, so the bias takes up the distance from
  // the resting position: 150 - 100 = 50.
  EXPECT_EQ(uber.uberBias, 50);
  EXPECT_TRUE(paramsEqual(uber, edited));
  // At the slider's position the rebased values reproduce the edited ones.
  EXPECT_TRUE(paramsEqual(scaleByUberStrength(uber), edited));
}

TEST_F(UndoTest, OnlyTheLast99StepsAreKept) {
  for (int i = 1; i <= 100; ++i) {
    // Steps 1000 ms apart exceed the 700 ms window, so time alone rules out merging.
    m_now += 1000;
    m_image.setCropSettings(cropAt(i / 200.0));
  }
  // The hundredth push drops the oldest step, so undoing all 99 ends at the first crop, x = 0.005,
  // not at the uncropped start.
  EXPECT_EQ(m_image.undoStack()->count(), 99);
  while (m_image.undoStack()->canUndo())
    m_image.undoStack()->undo();
  // The first change is no longer undoable.
  EXPECT_EQ(m_image.cropSettings(), cropAt(1 / 200.0));
}

TEST_F(UndoTest, ChangesWithoutUndoEnterNoHistory) {
  QSignalSpy states(&m_image, &VtlImage::requestStateChange);
  // NO_UNDO still changes the state and signals it once; only the history entry is left out.
  m_image.setPreset(storedPreset(30), QString(), NO_UNDO);
  EXPECT_EQ(states.count(), 1);
  EXPECT_EQ(m_image.undoStack()->count(), 0);
}

TEST_F(UndoTest, DetectedStrengthGoesIntoTheBaseOncePerAnalysis) {
  QSharedPointer<Preset> automatic = storedPreset(40);
  automatic->paramsBlock(0).ASSOn = true;
  m_image.setPreset(automatic, QStringLiteral("preset"));
  // The image frees the record it holds at its end.
  VTLDetector *detector = newDetector();
  detector->autoStrengthValid = true;
  detector->autoStrength = 77;
  m_image.setDetector(detector);
  EXPECT_EQ(m_image.effectiveStrength(), 77);

  m_image.applyDetectedStrength();
  EXPECT_EQ(m_image.preset()->paramsBlock(0).strength, 77);
  EXPECT_EQ(m_image.uberParams()->strength, 77);
  // The one step is the preset's: applying a detected strength adds none.
  EXPECT_EQ(m_image.undoStack()->count(), 1);

  detector->autoStrength = 60;
  m_image.applyDetectedStrength();
  EXPECT_EQ(m_image.preset()->paramsBlock(0).strength, 60);
  // A second result from the same detector reaches the preset, but the slider's base keeps the
  // first, 77.
  EXPECT_EQ(m_image.uberParams()->strength, 77);

  int rgb = 0;
  EXPECT_FALSE(m_image.backgroundRgb(&rgb));
  // Detach before deleting, or the image would keep a dangling pointer and free it again at its
  // end. Without a detector the strength falls back to the preset's 60.
  m_image.setDetector(nullptr);
  delete detector;
  EXPECT_EQ(m_image.effectiveStrength(), 60);
}

TEST_F(UndoTest, CachedImageAnswersOnlyTheFourKinds) {
  // Both a number outside the known kinds and a kind with nothing cached yet give a null image.
  EXPECT_TRUE(m_image.cachedImage(3).isNull());
  EXPECT_TRUE(m_image.cachedImage(VtlImage::LOWRES_ORIGINAL).isNull());
}
