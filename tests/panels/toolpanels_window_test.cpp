/*
 * Drives the tool panels with mouse events in a shown window and counts the undo steps that result
 * on a photo. A panel emits changed, the owner turns that into a full parameter set and stores it
 * on its image, and the image's undo stack is what the test reads back. SetUp has to install a
 * preset before any panel is connected, because the owner starts each change from the preset's
 * parameters. A second test walks the widgets of the same window and checks their accessible
 * names.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <memory>

#include "document/vtlimage.h"
#include "model/qvtlparams.h"
#include "panels/colour/colorwidget.h"
#include "panels/details/detailswidget.h"
#include "panels/finishing/finishingtoolswidget.h"
#include "panels/finishing/jobpostprocessingwidget.h"
#include "panels/preprocess/preprocesswidget.h"
#include "panels/strength/quickcorrectwidget.h"
#include "presets/preset.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"

namespace {

// Plays the main window: a panel's change is filled into a four-layer copy of the photo's parameters
// and set on the photo, a drag as one mergeable step.
class Owner : public QWidget {
public:
  VtlImage image{QStringLiteral("/photos/a.jpg")};

  // Finds the panel through sender(), which works because add() names the owner as the context
  // object of the connection. Called directly, sender() would be null and the assertion would end
  // the method before anything is stored.
  void onChanged(bool moving) {
    auto *panel = dynamic_cast<VTLParamsFill *>(sender());
    ASSERT_NE(panel, nullptr);
    QVTLParams params(4);
    // The photo's current values go in first, so whatever the panel does not fill keeps its value
    // instead of falling back to that of a fresh QVTLParams.
    params.copyValues(*image.preset()->params());
    panel->fillParams(&params);
    const PushOption option = moving ? MERGEABLE : NEW_STEP;
    // The finishing panel's change is passed on with all the blocks, since its values sit in block
    // 3; for the other panels only block 0 is handed over.
    if (qobject_cast<FinishingToolsWidget *>(sender()) != nullptr)
      image.setCorrectionParamsGF(params, QStringLiteral("settings"), option);
    else
      image.setCorrectionParams(params.blocks()[0], QStringLiteral("settings"), option);
  }
};

class ToolPanelWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    m_owner.image.setPreset(QSharedPointer<Preset>(new Preset()), QString(), NO_UNDO);
    auto *layout = new QVBoxLayout(&m_owner);
    m_colour = add<ColorWidget>("colorWidget", layout);
    m_details = add<DetailsWidget>("detailsWidget", layout);
    m_preprocess = add<PreprocessWidget>("preprocessWidget", layout);
    m_finishing = add<FinishingToolsWidget>("finishingToolsWidget", layout);
    m_quick = add<QuickCorrectWidget>("quickCorrectWidget", layout);
    m_job = new JobPostprocessingWidget(&m_owner);
    m_job->setObjectName(QStringLiteral("jobPostprocessingWidget"));
    layout->addWidget(m_job);
    m_owner.show();
    // Mouse events and handle positions depend on a window that is really laid out and on screen,
    // so SetUp fails here rather than let the tests click into nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
  }

  // Panel must have a constructor taking a parent and a signal changed(bool). The layout and the
  // owner's parenthood keep the panel alive, so the returned pointer must not be deleted.
  template <typename Panel> Panel *add(const char *name, QVBoxLayout *layout) {
    auto *panel = new Panel(&m_owner);
    panel->setObjectName(QString::fromLatin1(name));
    layout->addWidget(panel);
    QObject::connect(panel, &Panel::changed, &m_owner, [this](bool moving) { m_owner.onChanged(moving); });
    return panel;
  }

  // A merged change does not raise this count, which is how the tests tell one drag from many
  // separate changes.
  int steps() const { return m_owner.image.undoStack()->count(); }

  // Presses on the centre of the handle, moves right in ten steps of 4 pixels and releases 40
  // pixels from the start. The slider must have room to its right, or its value would not change.
  static void drag(SliderWrapper *slider) {
    QStyleOptionSlider option;
    // initFrom copies only general widget state, so orientation, range and position are set by
    // hand; otherwise the style would place the handle for an empty range.
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QPoint start =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    for (int dx = 4; dx <= 40; dx += 4) {
      QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(slider, &move);
      // Events are handled after each move, so the drag arrives as a series of changes and the
      // merging is really put to work.
      QCoreApplication::processEvents();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 0));
    QCoreApplication::processEvents();
  }

  // Declared before the owner, so the window and its photo are destroyed while the folder still
  // exists.
  TempDir m_root;
  Owner m_owner;
  ColorWidget *m_colour = nullptr;
  DetailsWidget *m_details = nullptr;
  PreprocessWidget *m_preprocess = nullptr;
  FinishingToolsWidget *m_finishing = nullptr;
  QuickCorrectWidget *m_quick = nullptr;
  JobPostprocessingWidget *m_job = nullptr;
};

TEST_F(ToolPanelWindowTest, ADragIsOneStepAndEachClickAnother) {
  struct Case {
    QWidget *panel;
    const char *checkBox;
    const char *slider;
  };
  const Case cases[] = {{m_colour, "vibrancyCheckBox", "vibrancySlider"},
                        {m_details, "sharpeningCheckBox", "sharpeningSlider"},
                        {m_preprocess, "ndCheckBox", "ndStrengthSlider"},
                        {m_finishing, "contrastCheckbox", "contrastSlider"}};
  for (const Case &c : cases) {
    // Steps are counted relative to this point, because all four cases share one photo and one
    // undo stack. If a click takes the count from 0 to 2, the drag must end at 3, and the next
    // case starts from 3.
    const int before = steps();
    // The click switches the group on and checks the feature: one step each, never merged.
    QTest::mouseClick(c.panel->findChild<QCheckBox *>(QString::fromLatin1(c.checkBox)), Qt::LeftButton);
    QCoreApplication::processEvents();
    const int afterClick = steps();
    EXPECT_GT(afterClick, before) << c.checkBox;
    auto *slider = c.panel->findChild<SliderWrapper *>(QString::fromLatin1(c.slider));
    ASSERT_NE(slider, nullptr);
    const int start = slider->value();
    drag(slider);
    EXPECT_NE(slider->value(), start) << c.slider;
    EXPECT_EQ(steps(), afterClick + 1) << c.slider;
  }
  // The last step holds what the finishing panel shows.
  EXPECT_TRUE(m_owner.image.preset()->params()->block(3).bFinishContrast);
}

TEST_F(ToolPanelWindowTest, EveryChildIsNamedAfterItsPanel) {
  for (QWidget *panel : {static_cast<QWidget *>(m_colour), static_cast<QWidget *>(m_details),
                         static_cast<QWidget *>(m_preprocess), static_cast<QWidget *>(m_finishing),
                         static_cast<QWidget *>(m_quick), static_cast<QWidget *>(m_job)}) {
    for (QWidget *child : panel->findChildren<QWidget *>()) {
      // The search is recursive, so nested widgets count too. Unnamed ones and Qt's own internal
      // children, whose names start with qt_, are left out. For example, vibrancyCheckBox inside
      // colorWidget must be called colorWidget/vibrancyCheckBox.
      if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_"))) {
        EXPECT_EQ(child->accessibleName(), panel->objectName() + QLatin1Char('/') + child->objectName());
      }
    }
  }
}

} // namespace
