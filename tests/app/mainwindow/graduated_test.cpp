#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QUndoStack>

#include <cstdlib>

#include "document/openfilemanager.h"
#include "model/qvtlparams.h"
#include "panels/graduated/graduatedfilterwidget.h"
#include "tests/app/mainwindow/windowfixture.h"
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

} // namespace
