/*
 * Checks that a slider step still waiting in the event loop is neither lost nor given to the wrong
 * photo when something else happens first. Each test moves a slider, makes the competing change
 * before returning to the event loop, and then compares the photo's parameters with the slider.
 */
#include <QAbstractButton>
#include <QTest>

#include "document/openfilemanager.h"
#include "model/qvtlparams.h"
#include "panels/tone/tonewidget.h"
#include "presets/preset.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "views/pageitemwidget.h"
#include "widgets/sliderwrapper.h"
#include "widgets/strengthwidget.h"

namespace {

// Holds once the page contains exactly this photo and it is both visible and corrected, so a wait
// on it also covers the change of page.
bool shown(TestWindow *window, const SharedVtlImage &image) {
  return window->ui()->pageGridView->images() == QList<SharedVtlImage>{image} &&
         image->visibilityStatus() == VISIBLE && image->loadStatus() == CORRECTED &&
         image->platform() != nullptr;
}

using PanelStepsTest = WindowTest;

TEST_F(PanelStepsTest, AStrengthStepOnItsWayWhenThePhotoChangesStaysWithThePhotoItWasMadeOn) {
  TestWindow *window = showWindow({photo(QStringLiteral("a.jpg")), photo(QStringLiteral("b.jpg"))});
  const QList<SharedVtlImage> images = window->openFileManager()->openImages();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[0]); }, 30000));
  auto *slider = window->ui()->strengthWidget->findChild<SliderWrapper *>(QStringLiteral("strengthSlider"));
  ASSERT_NE(slider, nullptr);
  // What a key on the slider does; the window's own shortcuts would take the arrow keys first here.
  slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The slider itself moves at once, so its new value can be read while the photo has yet to
  // receive it.
  const int stepped = slider->value();
  ASSERT_NE(stepped, 100);
  // The next photo is taken up before the step has reached the window from the event loop.
  window->openFileManager()->setCurrentFileIndex(1);
  // This wait runs the event loop, where the pending step would land on the second photo if it
  // were applied to whichever is current.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, images[1]); }, 30000));
  EXPECT_EQ(images[0]->uberParams()->uberStrength, stepped);
  EXPECT_EQ(images[1]->uberParams()->uberStrength, 100);
  EXPECT_EQ(slider->value(), 100);
}

TEST_F(PanelStepsTest, AToneStepSurvivesAChangeOfThePhotoFromElsewhereThatRefillsThePanels) {
  TestWindow *window = showWindow({photo(QStringLiteral("a.jpg"))});
  const SharedVtlImage image = window->openFileManager()->currentImage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, image); }, 30000));
  ToneWidget *tone = window->ui()->toneWidget;
  auto *slider = tone->findChild<SliderWrapper *>(QStringLiteral("blackPointSlider"));
  ASSERT_NE(slider, nullptr);
  // A disabled slider would not stand for a user's step, so the tone controls that enable it are
  // switched on first.
  if (!slider->isEnabled()) {
    tone->findChild<QAbstractButton *>(QStringLiteral("toneRadioButton"))->setChecked(true);
    tone->findChild<QAbstractButton *>(QStringLiteral("exposureCheckBox"))->setChecked(true);
  }
  ASSERT_TRUE(slider->isEnabled());
  slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  const int stepped = slider->value();
  // Slider and parameter must differ here, which proves that the step is still on its way.
  ASSERT_NE(stepped, image->preset()->params()->block(0).iBlackEnhance);
  // The strength changes from elsewhere before the step has reached the window: the panels refill.
  image->setUberValue(130, NEW_STEP, false);
  // No events have been processed since the step, so the strength change itself must have brought
  // the waiting value into the photo before the panels refilled.
  EXPECT_EQ(image->preset()->params()->block(0).iBlackEnhance, stepped);
  EXPECT_EQ(image->uberParams()->uberStrength, 130);
  EXPECT_EQ(slider->value(), stepped);
  // Lets anything still queued run, to show that a late delivery does not alter the value again.
  QCoreApplication::processEvents();
  EXPECT_EQ(image->preset()->params()->block(0).iBlackEnhance, stepped);
  EXPECT_EQ(slider->value(), stepped);
}

} // namespace
