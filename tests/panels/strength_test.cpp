/*
 * Checks the strength row and the floating widget that holds such rows. Setters must show a value,
 * keep it in range and report nothing, while a change made through the controls shows at once and
 * is reported from the event loop. The tests therefore compare the signal spies before and after
 * processEvents.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "panels/strength/floatingwidget.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"
#include "widgets/strengthwidget.h"

namespace {

// Sends the double click event alone, straight to the widget, so no single press comes first to
// move the slider.
void doubleClick(QWidget *widget) {
  QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(StrengthWidget, SetValueShowsTheValueSilentlyAndWithinRange) {
  StrengthWidget widget;
  auto *slider = widget.findChild<SliderWrapper *>(QStringLiteral("strengthSlider"));
  auto *spin = widget.findChild<SpinBoxWrapper *>(QStringLiteral("strengthSpinBox"));
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(spin, nullptr);
  QSignalSpy changes(&widget, &StrengthWidget::valueChanged);
  widget.setValue(150);
  QCoreApplication::processEvents();
  EXPECT_EQ(slider->value(), 150);
  EXPECT_EQ(spin->value(), 150);
  EXPECT_TRUE(changes.isEmpty());
  // Values outside the range are clamped to its ends: 260 becomes 200 and -5 becomes 0.
  widget.setValue(260);
  EXPECT_EQ(widget.value(), 200);
  widget.setValue(-5);
  EXPECT_EQ(spin->value(), 0);
  EXPECT_EQ(widget.size(), QSize(312, 44));
}

TEST(StrengthWidget, ATypedValueMovesTheSliderSoValueAnswersWhatIsShown) {
  StrengthWidget widget;
  widget.setValue(100);
  auto *spin = widget.findChild<SpinBoxWrapper *>(QStringLiteral("strengthSpinBox"));
  QSignalSpy changes(&widget, &StrengthWidget::valueChanged);
  // The qualified call uses Qt's own setter, which emits its signal as typing does.
  spin->QSpinBox::setValue(130);
  // The slider has followed already, though the report is still queued.
  EXPECT_EQ(widget.value(), 130);
  QCoreApplication::processEvents();
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), 130);
  EXPECT_TRUE(changes.at(0).at(1).toBool());
}

TEST(StrengthWidget, DoubleClickResetsAndReportsTheDefaultThroughTheQueue) {
  StrengthWidget widget;
  widget.setValue(60);
  auto *slider = widget.findChild<SliderWrapper *>(QStringLiteral("strengthSlider"));
  QSignalSpy resets(&widget, &StrengthWidget::strengthReset);
  QSignalSpy changes(&widget, &StrengthWidget::valueChanged);

  // Without a default only the reset request.
  doubleClick(slider);
  QCoreApplication::processEvents();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_EQ(widget.value(), 60);

  widget.setDefaultValue(100);
  doubleClick(slider);
  // The reset request is sent during the double click, while the default value is reported later
  // from the queue.
  EXPECT_EQ(resets.count(), 2);
  EXPECT_TRUE(changes.isEmpty());
  QCoreApplication::processEvents();
  ASSERT_EQ(changes.count(), 2);
  // The default is reported twice with the same value, first with false and then with true.
  EXPECT_EQ(changes.at(0), (QList<QVariant>{100, false}));
  EXPECT_EQ(changes.at(1), (QList<QVariant>{100, true}));
}

TEST(FloatingWidget, LookRowSetsTheHeight) {
  QWidget window;
  auto *floating = new FloatingWidget(&window);
  floating->show();
  auto *looks = floating->findChild<StrengthWidget *>(QStringLiteral("looksStrength"));
  ASSERT_NE(looks, nullptr);
  // The window is not shown in this test, so isVisible would be false for either setting.
  // isVisibleTo asks whether the row would appear along with its parent.
  EXPECT_FALSE(looks->isVisibleTo(floating));
  floating->setLooksStrengthVisible(false);
  // One row is 44 high, and the look row doubles that to 88.
  EXPECT_EQ(floating->height(), 44);
  floating->setLooksStrengthVisible(true);
  EXPECT_EQ(floating->height(), 88);
  EXPECT_TRUE(looks->isVisibleTo(floating));

  QSignalSpy uber(floating, &FloatingWidget::uberChanged);
  floating->setUberStrength(120);
  floating->setLooksStrength(40);
  QCoreApplication::processEvents();
  EXPECT_TRUE(uber.isEmpty());
  EXPECT_EQ(floating->uberStrength(), 120);
  EXPECT_EQ(looks->value(), 40);
}

} // namespace
