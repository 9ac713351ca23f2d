#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QUndoStack>

#include <cstdlib>

#include "document/openfilemanager.h"
#include "model/qvtlparams.h"
#include "panels/graduated/graduatedfilterwidget.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "views/imagearea.h"
#include "views/imageitem.h"
#include "views/pagegridview.h"
#include "views/pageitemwidget.h"
#include "views/singleimagearea.h"
#include "widgets/sliderwrapper.h"

namespace {

// The mean colour of a band of the corrected preview, by the fraction of its height.
QColor bandColour(const QImage &image, double top, double bottom) {
  long red = 0, green = 0, blue = 0, count = 0;
  for (int y = int(image.height() * top); y < int(image.height() * bottom); ++y) {
    for (int x = 0; x < image.width(); x += 2) {
      const QColor colour = image.pixelColor(x, y);
      red += colour.red();
      green += colour.green();
      blue += colour.blue();
      ++count;
    }
  }
  return count == 0 ? QColor() : QColor(int(red / count), int(green / count), int(blue / count));
}

int distance(const QColor &a, const QColor &b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST_F(WindowTest, ALinearSkyLookOnTheTopSideChangesOnlyTheUpperPartOfThePhoto) {
  // A uniform pale-blue sky: the sky look has something to deepen everywhere.
  const QString path = photo(QStringLiteral("sky.jpg"), QSize(320, 320));
  QImage sky(320, 320, QImage::Format_RGB32);
  sky.fill(QColor(120, 160, 210));
  ASSERT_TRUE(sky.save(path));
  TestWindow *window = showWindow({path});
  const SharedVtlImage image = window->openFileManager()->currentImage();
  // Edit only once the window has taken the photo up: taking it up reloads the panels from the photo,
  // and a reload between a slider step and its queued commit would put the old value back.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return image->loadStatus() == CORRECTED && image->platform() != nullptr &&
               image->visibilityStatus() == VISIBLE;
      },
      30000));
  const QImage before = image->cachedImage(VtlImage::LOWRES_CORRECTED);
  ASSERT_FALSE(before.isNull());
  const QColor topBefore = bandColour(before, 0.05, 0.2);
  const QColor bottomBefore = bandColour(before, 0.8, 0.95);

  GraduatedFilterWidget *panel = window->ui()->graduatedFilterWidget;
  ASSERT_TRUE(QMetaObject::invokeMethod(panel, "on_presetComboBox_activated",
                                        Q_ARG(QString, QStringLiteral("Reset Linear Gradient"))));
  panel->findChild<QPushButton *>(QStringLiteral("insideButton"))->click();
  auto *skyBox = panel->findChild<QCheckBox *>(QStringLiteral("skyEnhancementCheckbox"));
  ASSERT_TRUE(skyBox->isCheckable()) << "the plug-in folder's sky looks reach the panel";
  skyBox->click();
  panel->findChild<SliderWrapper *>(QStringLiteral("skyEnhancementStrengthSlider"))
      ->triggerAction(QAbstractSlider::SliderToMaximum);
  QCoreApplication::processEvents();
  const QVTLParams *params = image->preset()->params();
  ASSERT_TRUE(params->isGradFilterEnabled());
  ASSERT_TRUE(params->block(1).bBuiltinInLutSky);
  EXPECT_EQ(params->block(1).iBuiltinInLutSky, 200);
  EXPECT_EQ(params->mask(1).type, 3);

  // The view zooms beyond the preview, so the edit may land while the full-size upgrade runs: the
  // preview and, once there, the full-size image show it all the same.
  QImage after;
  const auto showsEdit = [&](int type) {
    after = image->cachedImage(type);
    return !after.isNull() && distance(bandColour(after, 0.05, 0.2), topBefore) > 12;
  };
  const bool changed = QTest::qWaitFor(
      [&] {
        return showsEdit(VtlImage::LOWRES_CORRECTED) &&
               (image->cachedImage(VtlImage::FULLRES_CORRECTED).isNull() ||
                showsEdit(VtlImage::FULLRES_CORRECTED));
      },
      30000);
  QDir().mkpath(VTL_GRAB_DIR);
  after.save(QStringLiteral(VTL_GRAB_DIR "/mainwindow-graduated-sky.png"));
  EXPECT_TRUE(changed) << bandColour(after, 0.05, 0.2).name().toStdString() << " was "
                       << topBefore.name().toStdString();
  EXPECT_LE(distance(bandColour(after, 0.8, 0.95), bottomBefore), 6)
      << bandColour(after, 0.8, 0.95).name().toStdString() << " was " << bottomBefore.name().toStdString();
}

TEST_F(WindowTest, DraggingTheFiltersSizeShowsItsMaskOnThePhotoUntilRelease) {
  TestWindow *window = showWindow({photo(QStringLiteral("a.jpg"), QSize(320, 240))});
  const SharedVtlImage image = window->openFileManager()->currentImage();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return image->loadStatus() == CORRECTED && image->platform() != nullptr &&
               image->visibilityStatus() == VISIBLE;
      },
      30000));
  GraduatedFilterWidget *panel = window->ui()->graduatedFilterWidget;
  ASSERT_TRUE(QMetaObject::invokeMethod(panel, "on_presetComboBox_activated",
                                        Q_ARG(QString, QStringLiteral("Reset Linear Gradient"))));
  QCoreApplication::processEvents();
  ASSERT_TRUE(image->preset()->params()->isGradFilterEnabled());
  auto *view = qobject_cast<SingleImageArea *>(
      window->ui()->pageGridView->currentCell()->imageArea()->hostedView());
  ASSERT_NE(view, nullptr);
  auto *size = panel->findChild<SliderWrapper *>(QStringLiteral("sizeSlider"));
  ASSERT_NE(size, nullptr);
  // The panel unfolded and scrolled into view, as the user brings it.
  auto *unfold = panel->findChild<QToolButton *>(QStringLiteral("showButton"));
  ASSERT_NE(unfold, nullptr);
  if (!unfold->isChecked())
    unfold->click();
  QCoreApplication::processEvents();
  window->ui()->rightToolbarScrollArea->ensureWidgetVisible(size);
  QCoreApplication::processEvents();
  ASSERT_TRUE(size->isVisible());
  QStyleOptionSlider option;
  option.initFrom(size);
  option.orientation = size->orientation();
  option.minimum = size->minimum();
  option.maximum = size->maximum();
  option.sliderPosition = size->value();
  option.sliderValue = size->value();
  const QPoint start =
      size->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, size).center();
  QSignalSpy masks(panel, &GraduatedFilterWidget::maskChanging);
  QTest::mousePress(size, Qt::LeftButton, Qt::NoModifier, start);
  // The handle keeps moving, as a hand does, until the photo shows the mask (leftwards: the reset filter
  // starts at its largest size).
  int step = 0;
  const bool shown = QTest::qWaitFor(
      [&] {
        ++step;
        QMouseEvent move(QEvent::MouseMove, start - QPoint((step % 20) * 3, 0), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(size, &move);
        return !view->correctedItem()->maskOverlays().isEmpty();
      },
      30000);
  EXPECT_TRUE(shown) << "after " << step << " moves, " << masks.count() << " mask requests, size "
                     << size->value() << " visible " << size->isVisible() << " enabled " << size->isEnabled();
  QTest::mouseRelease(size, Qt::LeftButton, Qt::NoModifier, start);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->correctedItem()->maskOverlays().isEmpty(); }, 30000));
}

} // namespace
