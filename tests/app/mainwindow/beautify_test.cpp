#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QUndoStack>

#include "widgets/sliderwrapper.h"

#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "document/sfbfacesmodel.h"
#include "model/qvtlparams.h"
#include "panels/beautify/eyeswidget.h"
#include "panels/beautify/faceselectionwidget.h"
#include "panels/beautify/skinwidget.h"
#include "presets/preset.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "views/imagearea.h"
#include "views/pagegridview.h"

namespace {

class BeautifyWindowTest : public WindowTest {
protected:
  // The engine tests' portrait, copied into the test's photo folder.
  QString portrait() {
    const QString folder = QString::fromStdString(m_root.file("photos"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/astronaut.jpg");
    const QString source =
        QDir::cleanPath(QStringLiteral(VTL_TEST_DATA_DIR "/../../../engines/data/astronaut-384.jpg"));
    EXPECT_TRUE(QFile::copy(source, path)) << source.toStdString();
    return path;
  }

  // Waits for the next corrected preview of the photo.
  static bool waitForPreview(const SharedVtlImage &image, QSignalSpy &changes) {
    return QTest::qWaitFor(
        [&] {
          for (const QList<QVariant> &change : qAsConst(changes))
            if ((change.at(0).toInt() & VtlImage::LOWRES_CORRECTED) != 0 && image->loadStatus() == CORRECTED)
              return true;
          return false;
        },
        30000);
  }

  static VTLParams layer(const SharedVtlImage &image) { return image->preset()->params()->block(0); }

  // Switches a panel's group on by a click when it is off; that is a step of its own.
  static void groupOn(QWidget *panel, const char *group) {
    auto *groupSwitch = panel->findChild<QRadioButton *>(QString::fromLatin1(group));
    if (!groupSwitch->isChecked())
      QTest::mouseClick(groupSwitch, Qt::LeftButton);
    ASSERT_TRUE(groupSwitch->isChecked());
  }

  static void click(QWidget *panel, const char *box) {
    QTest::mouseClick(panel->findChild<QCheckBox *>(QString::fromLatin1(box)), Qt::LeftButton);
  }
};

TEST_F(BeautifyWindowTest, ThePortraitsFaceIsListedAndAFaceClickZoomsToIt) {
  TestWindow *window = showWindow({portrait()});
  const SharedVtlImage image = window->openFileManager()->openImages().first();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return image->loadStatus() == CORRECTED && image->sfbFacesModel(); }, 30000));
  FaceSelectionWidget *panel = window->ui()->faceSelectionWidget;
  auto *list = panel->findChild<QListWidget *>(QStringLiteral("faceListWidget"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->count() == 1 && list->item(0)->data(Qt::UserRole).isValid(); }, 30000));
  EXPECT_EQ(panel->findChild<QRadioButton *>(QStringLiteral("faceRadioButton"))->text(),
            QStringLiteral("FACE SELECTION (1 found)"));
  const SFBFace face = image->sfbFacesModel()->faces().first();
  // The astronaut's face lies around (172, 80) of the 384-pixel photo.
  EXPECT_TRUE(QRect(face.face.x, face.face.y, face.face.width, face.face.height).contains(172, 80));

  ImageArea *area = window->ui()->pageGridView->imageAreas().first();
  const QRect item = list->visualItemRect(list->item(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return area->shownRegion().width() < 300; }, 30000));
  EXPECT_TRUE(area->shownRegion().contains(
      QPointF(face.face.x + face.face.width / 2.0, face.face.y + face.face.height / 2.0)));
}

TEST_F(BeautifyWindowTest, SkinAndEyeSettingsAreOneUndoStepEachAndInfraredChangesThePreview) {
  TestWindow *window = showWindow({portrait()});
  const SharedVtlImage image = window->openFileManager()->openImages().first();
  // Edit only once the window has taken the photo up (shown, its history active, its panels loaded
  // from it): before that an undo would not reach the panels.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return image->loadStatus() == CORRECTED && image->platform() && image->visibilityStatus() == VISIBLE;
      },
      30000));
  SkinWidget *skin = window->ui()->skinWidget;
  EyesWidget *eyes = window->ui()->eyesWidget;
  QUndoStack *stack = image->undoStack();

  // Both groups on first, then the preview of that.
  QSignalSpy changes(image.data(), &VtlImage::requestImageChange);
  const int initial = stack->count();
  groupOn(skin, "skinRadioButton");
  groupOn(eyes, "eyesRadioButton");
  if (stack->count() > initial) {
    ASSERT_TRUE(waitForPreview(image, changes));
  }
  const QImage before = image->cachedImage(VtlImage::LOWRES_CORRECTED);
  ASSERT_FALSE(before.isNull());

  const int steps = stack->count();
  click(skin, "infraredCheckBox");
  // The window hands the step to the photo's history through the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return stack->count() == steps + 1; }, 30000));
  EXPECT_TRUE(layer(image).skinToneCorrectionOn);
  // The slider's lowest strength is a step; a double-click gives the full default strength back, one
  // more step; the corrected preview changes: infrared removal acts on the photo at once.
  auto *slider = skin->findChild<SliderWrapper *>(QStringLiteral("infraredSlider"));
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_TRUE(QTest::qWaitFor([&] { return stack->count() == steps + 2; }, 30000));
  EXPECT_FLOAT_EQ(layer(image).skinToneScale, slider->minimum() / 100.0f);
  QTest::mouseDClick(slider, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return stack->count() == steps + 3; }, 30000));
  EXPECT_FLOAT_EQ(layer(image).skinToneScale, 1.0f);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return image->cachedImage(VtlImage::LOWRES_CORRECTED) != before; }, 30000));

  click(eyes, "enhanceCheckBox");
  EXPECT_TRUE(QTest::qWaitFor([&] { return stack->count() == steps + 4; }, 30000));
  EXPECT_TRUE(layer(image).fbEyeEnhanceOn);

  stack->undo();
  EXPECT_FALSE(layer(image).fbEyeEnhanceOn);
  EXPECT_FALSE(eyes->findChild<QCheckBox *>(QStringLiteral("enhanceCheckBox"))->isChecked());
  stack->undo();
  EXPECT_FLOAT_EQ(layer(image).skinToneScale, slider->minimum() / 100.0f);
  EXPECT_EQ(slider->value(), slider->minimum());
  stack->undo();
  stack->undo();
  EXPECT_FALSE(layer(image).skinToneCorrectionOn);
  EXPECT_FALSE(skin->findChild<QCheckBox *>(QStringLiteral("infraredCheckBox"))->isChecked());
}

// The skin panel as a user drives it on the portrait, smoothing on the face only: smoothing, blemishes and
// shine change the face's pixels in the corrected preview and leave every pixel away from the face as it
// was with the three of them off.
TEST_F(BeautifyWindowTest, SkinPanelRetouchesTheFaceAndNothingAwayFromIt) {
  TestWindow *window = showWindow({portrait()});
  const SharedVtlImage image = window->openFileManager()->openImages().first();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return image->loadStatus() == CORRECTED && image->platform() &&
               image->visibilityStatus() == VISIBLE && image->sfbFacesModel() &&
               !image->sfbFacesModel()->faces().isEmpty();
      },
      15000));
  SkinWidget *skin = window->ui()->skinWidget;
  const char *const boxes[] = {"smoothCheckBox", "blemishCheckBox", "shineCheckBox"};
  auto checked = [&](const char *box) {
    return skin->findChild<QCheckBox *>(QString::fromLatin1(box))->isChecked();
  };
  // A preview of the newest parameters: corrected, and not replaced for a while.
  auto settledPreview = [&](const QImage &unlike) {
    QImage shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const QImage now = image->cachedImage(VtlImage::LOWRES_CORRECTED);
          if (image->loadStatus() != CORRECTED || now.isNull() || now == unlike)
            return false;
          QTest::qWait(300);
          shown = image->cachedImage(VtlImage::LOWRES_CORRECTED);
          return image->loadStatus() == CORRECTED && shown == now;
        },
        60000));
    return shown;
  };

  groupOn(skin, "skinRadioButton");
  // A preview made before the features went off must not pass for the photo without them.
  const QImage featuresOn = settledPreview(QImage());
  bool switchedOff = false;
  for (const char *box : boxes)
    if (checked(box)) {
      click(skin, box);
      switchedOff = true;
    }
  auto *area = skin->findChild<QComboBox *>(QStringLiteral("areaComboBox"));
  area->setCurrentIndex(0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const VTLParams p = layer(image);
        return p.bGroupSkin && !p.fbSmoothOn && !p.fbBlemishOn && !p.fbDeflashOn;
      },
      5000));
  const QImage without = settledPreview(switchedOff ? featuresOn : QImage());
  ASSERT_FALSE(without.isNull());

  for (const char *box : boxes)
    click(skin, box);
  area->setCurrentIndex(0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const VTLParams p = layer(image);
        return p.fbSmoothOn && p.fbBlemishOn && p.fbDeflashOn && p.fbSmoothMode == 0;
      },
      5000));
  // The three features land one correction after another: wait for the preview in which the face is
  // retouched, rather than for one that merely stays put for a while.
  const SFBFace face = image->sfbFacesModel()->faces().first();
  QImage with;
  int inside = 0, away = 0;
  QRect box;
  const bool retouched = QTest::qWaitFor(
      [&] {
        with = settledPreview(without);
        if (with.size() != without.size())
          return false;
        // The face and the room its skin may take: half a face to the sides and above, one below (the neck).
        const double k = double(with.width()) / image->fullResSize().width();
        box = QRect(int(face.face.x * k), int(face.face.y * k), int(face.face.width * k),
                    int(face.face.height * k));
        const QRect room = box.adjusted(-box.width() / 2, -box.height() / 2, box.width() / 2, box.height());
        inside = away = 0;
        for (int y = 0; y < with.height(); ++y)
          for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
              ++(room.contains(x, y) ? inside : away);
        return away != 0 || inside > box.width() * box.height() / 10;
      },
      60000);
  ASSERT_EQ(with.size(), without.size());
  EXPECT_TRUE(retouched);
  EXPECT_GT(inside, box.width() * box.height() / 10) << "the face is hardly retouched";
  EXPECT_EQ(away, 0) << "pixels away from the face changed";
}

} // namespace
