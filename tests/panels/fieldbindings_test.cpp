/*
 * Checks the bindings that carry values between controls and parameter blocks. fill writes the
 * controls into a block, load shows a block in the controls, and copyFields moves the bound fields
 * from one block to another. Two small structs bind controls to fields, and the tests cover what a
 * switched-off row keeps, how values are scaled and limited, and what happens to a stored look the
 * combo does not have.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QCheckBox>
#include <QComboBox>

#include "panels/base/fieldbindings.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// A switch gating a scaled real and a shape choice stored from 1, and a numbered switch.
struct Bound {
  Bound() {
    for (int k = 0; k < 5; ++k)
      shape.addItem(QString::number(k));
    rows.addSwitch(&on, &VTLParams::skinToneCorrectionOn);
    // The factor of 100 lets whole-number controls hold a real: 40 on the control is 0.4 in the
    // block.
    rows.addLevel(&slider, &spin, &VTLParams::skinToneScale, &VTLParams::skinToneCorrectionOn, 100.0);
    // The combo's indexes 0 to 4 stand for stored values 1 to 5, so index 2 is stored as 3. With
    // Hold::Always the stored value is brought into that range even while the switch is off.
    rows.addChoice(&shape, &VTLParams::fbCatchlightMode, &VTLParams::skinToneCorrectionOn, 1, 5,
                   FieldBindings::Hold::Always, 1);
    rows.addSwitch(&redeye, &VTLParams::redeye);
  }
  QCheckBox on;
  QCheckBox redeye;
  SliderWrapper slider;
  SpinBoxWrapper spin;
  QComboBox shape;
  // Declared last, so it is destroyed before the controls it was given pointers to.
  FieldBindings rows;
};

TEST(FieldBindings, TheTableGivesTheRangeAndTheDoubleClickDefault) {
  Bound bound;
  const ParamField &field = paramField(&VTLParams::skinToneScale);
  EXPECT_EQ(bound.slider.minimum(), std::lround(field.minimum * 100.0));
  EXPECT_EQ(bound.spin.maximum(), std::lround(field.maximum * 100.0));
  EXPECT_EQ(bound.slider.defaultValue().toInt(), std::lround(defaultParams().skinToneScale * 100.0));
}

TEST(FieldBindings, ASwitchedOffRowKeepsTheStoredValueButAHeldChoiceIsStillHeld) {
  Bound bound;
  bound.spin.setValue(40);
  bound.shape.setCurrentIndex(2);
  VTLParams block = defaultParams();
  block.skinToneScale = 0.25f;
  // 9 is above the range and comes back as 5. A result of 3 would mean that the combo was written
  // although the switch is off.
  block.fbCatchlightMode = 9;
  block.redeye = 0;
  bound.redeye.setChecked(true);
  bound.rows.fill(block);
  EXPECT_FALSE(block.skinToneCorrectionOn);
  EXPECT_FLOAT_EQ(block.skinToneScale, 0.25f);
  EXPECT_EQ(block.fbCatchlightMode, 5);
  EXPECT_EQ(block.redeye, 1);

  bound.on.setChecked(true);
  bound.rows.fill(block);
  EXPECT_TRUE(block.skinToneCorrectionOn);
  EXPECT_FLOAT_EQ(block.skinToneScale, 0.4f);
  EXPECT_EQ(block.fbCatchlightMode, 3);
}

TEST(FieldBindings, LoadRoundsAScaledRealAndShowsAStrayChoiceAtItsNearestEntry) {
  Bound bound;
  VTLParams block = defaultParams();
  block.skinToneCorrectionOn = true;
  // As a float this is slightly below 0.53, so cutting 100 times it to an integer would show 52.
  block.skinToneScale = 0.53f;
  block.fbCatchlightMode = -4;
  // The field is a number, and a value other than 1 must still show as on.
  block.redeye = 2;
  bound.rows.load(block);
  EXPECT_TRUE(bound.on.isChecked());
  EXPECT_EQ(bound.slider.value(), 53);
  EXPECT_EQ(bound.spin.value(), 53);
  EXPECT_EQ(bound.shape.currentIndex(), 0);
  EXPECT_TRUE(bound.redeye.isChecked());

  // What was shown goes back unchanged.
  VTLParams again = block;
  bound.rows.fill(again);
  EXPECT_FLOAT_EQ(again.skinToneScale, 0.53f);
  // The stray -4 was shown as the first entry, so it returns as 1 and not as -4.
  EXPECT_EQ(again.fbCatchlightMode, 1);
}

// A look combo of two looks under a switch, and a level without one.
struct LookBound {
  LookBound() {
    // The key is stored as item data as well as text, so a look can be matched by its key.
    for (const char *hex : {"11111111111111111111111111111111", "22222222222222222222222222222222"})
      looks.addItem(QString::fromLatin1(hex), QString::fromLatin1(hex));
    rows.addSwitch(&on, &VTLParams::bBuiltinInLutSky);
    rows.addLook(&looks, &VTLParams::guidBuiltinInlutSky, &VTLParams::bBuiltinInLutSky);
    rows.addLevel(&slider, &spin, &VTLParams::iBuiltinInLutSky);
  }
  QCheckBox on;
  QComboBox looks;
  SliderWrapper slider;
  SpinBoxWrapper spin;
  FieldBindings rows;
};

TEST(FieldBindings, ALookIsChosenOnlyWhileItsSwitchIsOnAndAMissingOneShowsNoRow) {
  LookBound bound;
  const LutKey second = guidFromHex("22222222222222222222222222222222");
  const LutKey missing = guidFromHex("0123456789abcdef0123456789abcdef");
  VTLParams block = defaultParams();
  block.guidBuiltinInlutSky = missing;
  bound.looks.setCurrentIndex(1);
  bound.rows.fill(block);
  EXPECT_EQ(block.guidBuiltinInlutSky, missing);
  bound.on.setChecked(true);
  bound.rows.fill(block);
  EXPECT_EQ(block.guidBuiltinInlutSky, second);

  block.guidBuiltinInlutSky = missing;
  bound.rows.load(block);
  // No row is selected, rather than some other look that the next fill would then store.
  EXPECT_EQ(bound.looks.currentIndex(), -1);
  // Shown as missing, the stored look is kept by the next fill.
  bound.rows.fill(block);
  EXPECT_EQ(block.guidBuiltinInlutSky, missing);
}

TEST(FieldBindings, CopyTakesTheBoundFieldsAndLeavesTheOthers) {
  LookBound bound;
  VTLParams from = defaultParams();
  from.bBuiltinInLutSky = true;
  from.guidBuiltinInlutSky = guidFromHex("11111111111111111111111111111111");
  from.iBuiltinInLutSky = 140;
  from.iFinishTint = 30;
  VTLParams to = defaultParams();
  // The tint is not bound here and differs between the blocks, so a copy of the whole block would
  // be caught.
  to.iFinishTint = -5;
  bound.rows.copyFields(from, to);
  EXPECT_TRUE(to.bBuiltinInLutSky);
  EXPECT_EQ(to.guidBuiltinInlutSky, from.guidBuiltinInlutSky);
  EXPECT_EQ(to.iBuiltinInLutSky, 140);
  EXPECT_EQ(to.iFinishTint, -5);
}

} // namespace
