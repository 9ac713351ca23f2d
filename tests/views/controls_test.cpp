/*
 * Tests two small widgets on their own: a button that formats a value and reports which mouse
 * button and modifiers were used, and a spinner that can disable its parent while it turns. Mouse
 * events are sent by helpers and the spinner is stepped by hand, so no test waits for a timer.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QSignalSpy>

#include "tests/views/viewevents.h"
#include "views/modifierbutton.h"
#include "views/waitingspinnerwidget.h"

TEST(ModifierButton, ShowsItsValueAndReportsButtonAndModifiers) {
  ModifierButton button;
  button.setFormat(QStringLiteral("+%1"));
  button.setValue(5);
  EXPECT_EQ(button.text(), QStringLiteral("+5"));
  EXPECT_EQ(button.value().toInt(), 5);

  int reported = 0;
  Qt::MouseButton reportedButton = Qt::NoButton;
  Qt::KeyboardModifiers reportedModifiers;
  QObject::connect(&button, &ModifierButton::clicked,
                   [&](Qt::MouseButton pressed, Qt::KeyboardModifiers held) {
                     ++reported;
                     reportedButton = pressed;
                     reportedModifiers = held;
                   });
  QSignalSpy ordinary(&button, &QAbstractButton::pressed);
  // The string form picks the inherited clicked(bool), because ModifierButton has a clicked signal
  // of its own with other arguments.
  QSignalSpy ordinaryClick(&button, SIGNAL(clicked(bool)));
  pressAt(&button, QPoint(2, 2), Qt::RightButton, Qt::ShiftModifier);
  releaseAt(&button, QPoint(2, 2), Qt::RightButton);
  // Press and release together make one report, and the ordinary button signals stay silent.
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(reportedButton, Qt::RightButton);
  EXPECT_EQ(reportedModifiers, Qt::ShiftModifier);
  EXPECT_EQ(ordinary.count(), 0);
  EXPECT_EQ(ordinaryClick.count(), 0);
  EXPECT_FALSE(button.isDown());
}

TEST(WaitingSpinnerWidget, IsWiderThanItsRingOnlyForALongCaption) {
  QWidget parent;
  WaitingSpinnerWidget spinner(&parent);
  spinner.setInnerRadius(20);
  spinner.setLineLength(20);
  // Twice the inner radius plus line length: 2 * (20 + 20) = 80.
  EXPECT_EQ(spinner.width(), 80);
  spinner.setText(QStringLiteral("A caption far wider than the ring of lines"));
  EXPECT_GT(spinner.width(), 80);
  EXPECT_GT(spinner.height(), 80);
}

TEST(WaitingSpinnerWidget, StartAndStopPairWithTheParentsEnabledState) {
  QWidget parent;
  parent.resize(400, 300);
  parent.show();
  WaitingSpinnerWidget spinner(&parent, true, true);
  EXPECT_FALSE(spinner.isVisible());
  spinner.start();
  EXPECT_TRUE(spinner.isSpinning());
  EXPECT_FALSE(parent.isEnabled());
  // The parent's centre is (200, 150); half the spinner's size is taken off to get its top left
  // corner.
  EXPECT_EQ(spinner.pos(), QPoint(200 - spinner.width() / 2, 150 - spinner.height() / 2));
  spinner.rotate();
  spinner.rotate();
  // A second start while spinning must not reset the counter, and one stop is still enough to
  // enable the parent again.
  spinner.start();
  EXPECT_EQ(spinner.currentCounter(), 2);
  spinner.stop();
  EXPECT_TRUE(parent.isEnabled());
  EXPECT_FALSE(spinner.isVisible());
  EXPECT_EQ(spinner.currentCounter(), 0);
}

TEST(WaitingSpinnerWidget, TheTrailFadesToTheMinimumOpacity) {
  WaitingSpinnerWidget spinner;
  spinner.setColor(QColor(70, 210, 242));
  EXPECT_EQ(spinner.timer()->interval(), 31);
  EXPECT_DOUBLE_EQ(spinner.lineColor(0).alphaF(), 1.0);
  EXPECT_NEAR(spinner.lineColor(8).alphaF(), 1.0 - (1.0 - 0.0314159) / 17.0 * 8, 0.01);
  EXPECT_NEAR(spinner.lineColor(17).alphaF(), 0.0314159, 0.005);
  EXPECT_LT(spinner.lineColor(16).alphaF(), spinner.lineColor(15).alphaF());
  spinner.setRevolutionsPerSecond(0.75);
  // A turn takes 1000 / 0.75 = 1333 ms, which at 66 ms per step is about 20 steps.
  EXPECT_EQ(spinner.timer()->interval(), 66);
}
