/*
 * Drives the looks browser and the LOOKS tool panel through a real window and checks what reaches
 * the photo. A test opens a copy of a sample photo, picks a look by a click in the list or on a
 * tile, and then reads the outcome from the model's current look, the photo's parameters or its
 * low-resolution corrected preview. Correction runs behind the event loop, so preview checks poll
 * with a timeout instead of reading once. The fixture's helpers reach the widgets through
 * m_window, so a window must be shown before they are called.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

#include "browsers/looks/looksmodel.h"
#include "browsers/looks/looksthumbnailcategoryview.h"
#include "document/openfilemanager.h"
#include "document/vtlimage.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "presets/preset.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/messagecollector.h"
#include "widgets/thumbnailwidget.h"

namespace {

// A colourful sample picture from the scikit-image package of the system's Python. Where the
// package is absent the copy fails, and the failure message names what to install.
const QString kCoffee = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/coffee.png");

// The looks browser and the LOOKS tool panel in the real window, on the catalogue the program ships.
class LooksWindowTest : public WindowTest {
protected:
  LooksModel *model() const { return m_window->ui()->looksViewWidget->looksModel(); }
  QTreeView *list() const { return m_window->ui()->looksViewWidget->findChild<QTreeView *>("looksTextView"); }

  // Names come in the model's row order, which lets a test check that Favorites is placed first.
  QStringList groupNames() const {
    QStringList names;
    for (const LookGroup *group : model()->groups())
      names << group->localizedName(QString());
    return names;
  }

  // The group is needed because a starred look is listed twice, under Favorites and under its own
  // group. Returns an invalid index when no row of the group shows the name.
  QModelIndex lookRow(const QString &group, const QString &look) const {
    const QModelIndex groupRow = model()->groupIndexByName(group);
    for (int row = 0; row < model()->rowCount(groupRow); ++row)
      if (model()->index(row, 0, groupRow).data().toString() == look)
        return model()->index(row, 0, groupRow);
    return QModelIndex();
  }

  // Clicks the look in the browser's list, as a user does.
  void clickLook(const QString &group, const QString &look) {
    // The list has to be the visible view before its rows have a place on screen that can be
    // clicked.
    m_window->ui()->looksViewWidget->findChild<QAbstractButton *>("listViewButton")->click();
    const QModelIndex row = lookRow(group, look);
    // A failed ASSERT leaves this helper but not the test that called it, which carries on without
    // a click.
    ASSERT_TRUE(row.isValid()) << look.toStdString();
    // A row under a folded parent has an empty visualRect, and one scrolled away lies outside the
    // viewport, so both steps come before the click position is computed.
    list()->expand(row.parent());
    list()->scrollTo(row);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, list()->visualRect(row).center());
  }

  // The coffee photo, enlarged past the preview size unless `small`.
  SharedVtlImage openCoffee(bool small = true) {
    const QString path = QString::fromStdString(m_root.file(small ? "coffee.png" : "coffee-large.jpg"));
    // EXPECT is used since ASSERT macros cannot return from a function that has a result. The
    // suffix of the path selects the format in which the enlarged picture is saved.
    EXPECT_TRUE(small ? QFile::copy(kCoffee, path) : QImage(kCoffee).scaled(2400, 1600).save(path))
        << "python3-skimage";
    TestWindow *window = showWindow({path});
    const SharedVtlImage image = window->openFileManager()->currentImage();
    // A null image never meets the condition, so the wait times out, records a failure and the
    // null pointer is returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return image && image->loadStatus() == CORRECTED; }, 30000));
    return image;
  }

  // The common format makes pictures comparable with == and pixel by pixel. An image already in
  // RGB32 comes back from convertToFormat sharing its data, so copy() is what makes the snapshot
  // independent.
  static QImage preview(const SharedVtlImage &image) {
    // A deep copy: the working image may wrap the platform's buffer, which the next correction reuses.
    return image->cachedImage(VtlImage::LOWRES_CORRECTED).convertToFormat(QImage::Format_RGB32).copy();
  }

  // Mean channel distance from grey.
  static double greyDistance(const QImage &image) {
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // A pixel of (200, 120, 40) adds 80 + 80 = 160, while (90, 90, 90) adds nothing.
        const QRgb p = image.pixel(x, y);
        sum += std::abs(qRed(p) - qGreen(p)) + std::abs(qGreen(p) - qBlue(p));
      }
    // The lower bound of 1 keeps an empty image from dividing by zero; its result is 0.
    return sum / std::max(1, image.width() * image.height());
  }
};

TEST_F(LooksWindowTest, AFreshStartShowsTheCatalogueGroupsInBothPanels) {
  TestWindow *window = showWindow();
  EXPECT_EQ(groupNames(), QStringList({"Film", "Black & White", "Colour"}));
  EXPECT_TRUE(QFileInfo::exists(Environment::looksFolder() + QStringLiteral("Output/Vantelo/localize.xml")));
  auto *tiles =
      window->ui()->looksViewWidget->findChild<LooksThumbnailCategoryView *>("thumbnailCategoryView");
  EXPECT_TRUE(tiles->isVisible());
  EXPECT_NE(tiles->groupWidget(model()->index(1, 0)), nullptr);
  auto *groups = window->ui()->looksWidget->findChild<QComboBox *>("groupLookComboBox");
  // The count is asserted first because the next check reads the second entry.
  ASSERT_EQ(groups->count(), 3);
  EXPECT_EQ(groups->itemText(1), QStringLiteral("Black & White"));
}

TEST_F(LooksWindowTest, ChoosingALookChangesThePreviewAndUndoTakesItBack) {
  const SharedVtlImage image = openCoffee(false);
  const QImage before = preview(image);
  // The photo must start out clearly coloured, or the later check for grey would prove nothing.
  ASSERT_GT(greyDistance(before), 10.0);
  clickLook(QStringLiteral("Black & White"), QStringLiteral("Neutral"));
  EXPECT_TRUE(m_window->ui()->looksWidget->findChild<QCheckBox *>("lookCheckBox")->isChecked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return greyDistance(preview(image)) < 2.0; }, 30000));
  const VTLParams &chosen = image->preset()->params()->block(0);
  EXPECT_TRUE(chosen.bGroupLooks && chosen.boutLUT);
  // The parameters store the look as a GUID; its hex form has to equal the id of the look that the
  // browser marks as current.
  EXPECT_EQ(QString::fromStdString(guidToHex(chosen.outLUT)),
            LooksModel::lookAt(model()->currentLook())->id());

  // The Undo action follows the photo's stack once the change has reached it.
  QAction *undo = nullptr;
  // The action is found by its shortcut, so the test does not depend on its object name.
  for (QAction *action : m_window->findChildren<QAction *>())
    if (action->shortcut() == QKeySequence(QKeySequence::Undo))
      undo = action;
  ASSERT_NE(undo, nullptr);
  // A disabled action ignores its shortcut, so the key press has to wait for this.
  ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }, 30000));
  QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
  // One undo leads back to index 0, so choosing the look was a single step on the stack.
  EXPECT_EQ(image->undoStack()->index(), 0);
  EXPECT_FALSE(image->preset()->params()->block(0).boutLUT);
  // The looks switch of the set before goes off: no look is current, the LOOKs box keeps its tick.
  EXPECT_FALSE(model()->currentLook().isValid());
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview(image) == before; }, 30000));
}

// Back on a photo with a look, the look's strength can be changed again, as before the other photo.
TEST_F(LooksWindowTest, TheLooksStrengthStaysAtHandAfterAVisitToAnotherPhoto) {
  // Two copies of one picture under different names give two separate photos with the same
  // content.
  const QString first = QString::fromStdString(m_root.file("coffee.png"));
  const QString second = QString::fromStdString(m_root.file("coffee-second.png"));
  ASSERT_TRUE(QFile::copy(kCoffee, first) && QFile::copy(kCoffee, second)) << "python3-skimage";
  TestWindow *window = showWindow({first, second});
  OpenFileManager *files = window->openFileManager();
  // Asks for the current photo on each call, so the same check serves after the file index has
  // changed.
  const auto shownReady = [&] {
    const SharedVtlImage image = files->currentImage();
    return image && image->loadStatus() == CORRECTED;
  };
  ASSERT_TRUE(QTest::qWaitFor(shownReady, 30000));
  const SharedVtlImage withLook = files->currentImage();
  clickLook(QStringLiteral("Film"), QStringLiteral("Matte"));
  auto *strength = window->ui()->looksViewWidget->findChild<QWidget *>(QStringLiteral("lookStrength"));
  ASSERT_NE(strength, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return strength->isEnabled(); }, 30000));

  files->setCurrentFileIndex(1);
  // The comparison with withLook comes first, since the first photo is already corrected and would
  // satisfy shownReady by itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return files->currentImage() != withLook && shownReady(); }, 30000));
  // The control must be seen to switch off here; otherwise the last check could pass on a control
  // that had stayed enabled throughout.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !strength->isEnabled(); }, 30000));
  files->setCurrentFileIndex(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return files->currentImage() == withLook; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return model()->currentLook().isValid(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return strength->isEnabled(); }, 5000));
}

// Filling the LOOKS panel's combo passes its first look through the views' current row; a click on
// that tile in a fresh window must still choose it.
TEST_F(LooksWindowTest, TheFirstClickOnTheFirstTileChoosesItsLook) {
  const SharedVtlImage image = openCoffee();
  const QImage before = preview(image);
  // With a look already current, the click could take it off instead of choosing it.
  ASSERT_FALSE(model()->currentLook().isValid());
  auto *tiles =
      m_window->ui()->looksViewWidget->findChild<LooksThumbnailCategoryView *>("thumbnailCategoryView");
  const QModelIndex first = model()->index(0, 0, model()->index(0, 0));
  ThumbnailWidget *tile = tiles->thumbnailWidget(first);
  ASSERT_NE(tile, nullptr);
  QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
  EXPECT_EQ(model()->currentLook(), first);
  EXPECT_TRUE(m_window->ui()->looksWidget->findChild<QCheckBox *>("lookCheckBox")->isChecked());
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview(image) != before; }, 30000));
  // A second click on the chosen tile takes the look off again.
  QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
  EXPECT_FALSE(model()->currentLook().isValid());
}

TEST_F(LooksWindowTest, TheLKeyTheViewAndTheStarsSurviveARestart) {
  TestWindow *window = showWindow();
  auto *show = window->ui()->looksWidget->findChild<QToolButton *>("showButton");
  ASSERT_TRUE(show->isChecked());
  QTest::keyClick(window, Qt::Key_L);
  EXPECT_FALSE(show->isChecked());
  window->ui()->looksViewWidget->findChild<QAbstractButton *>("listViewButton")->click();
  const QModelIndex sepia = lookRow(QStringLiteral("Black & White"), QStringLiteral("Sepia"));
  auto *tiles =
      window->ui()->looksViewWidget->findChild<LooksThumbnailCategoryView *>("thumbnailCategoryView");
  // Emits the view's signal directly in place of a click on a star. The new group goes in at the
  // top and shifts the other rows, so indexes are looked up afresh afterwards.
  emit tiles->lookFavorited(LooksModel::lookAt(sepia), true);
  EXPECT_EQ(groupNames().first(), QStringLiteral("Favorites"));

  // Destroying the window ends the first session. Its widgets and model indexes die with it, which
  // is why each is fetched again from the new window.
  m_window.reset();
  window = showWindow();
  EXPECT_FALSE(window->ui()->looksWidget->findChild<QToolButton *>("showButton")->isChecked());
  EXPECT_TRUE(list()->isVisible());
  ASSERT_EQ(groupNames().first(), QStringLiteral("Favorites"));
  const QModelIndex favorite = model()->index(0, 0, model()->index(0, 0));
  EXPECT_EQ(favorite.data().toString(), QStringLiteral("Sepia"));
  // The star also shows on the look in its own group, not just on the entry under Favorites.
  EXPECT_TRUE(
      LooksModel::lookAt(lookRow(QStringLiteral("Black & White"), QStringLiteral("Sepia")))->isFavorite());
  QTest::keyClick(window, Qt::Key_L);
  EXPECT_TRUE(window->ui()->looksWidget->findChild<QToolButton *>("showButton")->isChecked());
}

// A truncated look file and a broken catalogue in the user's folders: both logged, the bad look leaves the
// photo as it was, and every other look still works.
TEST_F(LooksWindowTest, BrokenLookFilesAreLoggedAndTheOtherLooksStillWork) {
  // The files are written before the window opens, so that they are in place when the looks are
  // first read.
  const QString output = Environment::looksFolder() + QStringLiteral("Output/");
  const auto write = [](const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  // Swaps red and blue.
  write(output + "Mine/Swap.cube", "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n");
  // Size 2 calls for 2 x 2 x 2 = 8 rows; this table stops in the middle of its third.
  write(output + "Mine/Cut.cube", "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1");
  // The first group is complete and the text breaks off inside the second. The table written next
  // to it maps each colour to itself.
  write(output + "Broken/localize.xml", "<looks><group><names><name lang=\"en\">Broken</name></names><look>"
                                        "<filename>a.cube</filename></look></group><group><names><name");
  write(output + "Broken/a.cube", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
  // The collector has to exist before the window does, to catch what is logged while the catalogue
  // is loaded.
  const MessageCollector log;
  const SharedVtlImage image = openCoffee();
  EXPECT_EQ(log.messages().filter(QStringLiteral("Broken/localize.xml is malformed")).size(), 1) << "log";
  EXPECT_TRUE(groupNames().contains(QStringLiteral("Mine")));
  const QImage before = preview(image);

  clickLook(QStringLiteral("Mine"), QStringLiteral("Cut"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !log.messages().filter(QStringLiteral("Cut.cube")).isEmpty(); }, 30000));
  // The message shows that the file was tried; the pause then gives a wrongly changed preview time
  // to appear before the comparison.
  QTest::qWait(200);
  EXPECT_EQ(preview(image), before);

  clickLook(QStringLiteral("Mine"), QStringLiteral("Swap"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview(image) != before; }, 30000));
  const QImage swapped = preview(image);
  const QPoint middle(before.width() / 2, before.height() / 2);
  // A middle pixel of (180, 110, 60) should come out with red near 60; the margin of 3 allows for
  // small differences in rounding.
  EXPECT_NEAR(qRed(swapped.pixel(middle)), qBlue(before.pixel(middle)), 3);
  clickLook(QStringLiteral("Black & White"), QStringLiteral("Neutral"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return greyDistance(preview(image)) < 2.0; }, 30000));
}

} // namespace
