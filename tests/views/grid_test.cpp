/*
 * Checks a grid of photo cells: its layout, the choice of the current cell, the quick-correct
 * buttons, the zoom lock and the exchange of values with parameter blocks. A click in another cell
 * does not make that cell current. The grid emits a request instead, and the test answers it with
 * setCurrentImage, as the grid's owner would. Each cell has an image area that hosts the actual
 * view, and a change of view mode can replace that view, so its signals have to be connected
 * again.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QSignalSpy>

#include "model/qvtlparams.h"
#include "platform/engine/vtldetector.h"
#include "presets/preset.h"
#include "tests/views/viewevents.h"
#include "tests/views/viewfixture.h"
#include "views/imagearea.h"
#include "views/modifierbutton.h"
#include "views/pagegridview.h"
#include "views/pageitemwidget.h"
#include "views/singleimagearea.h"

namespace {

// Gives null when the hosted view is of another class. Fetch the pointer again after a change of
// view mode, which may have replaced the view.
SingleImageArea *singleView(PageItemWidget *cell) {
  return qobject_cast<SingleImageArea *>(cell->imageArea()->hostedView());
}

// The grid is null until a test calls show. A further call builds a new grid and destroys the old
// one, so pointers to earlier cells must not be used after it.
class GridTest : public ::testing::Test {
protected:
  void show(int columns, int rows, int imageCount) {
    grid = std::make_unique<PageGridView>();
    grid->resize(1200, 800);
    images.clear();
    for (int i = 0; i < imageCount; ++i)
      images << makeViewImage();
    grid->displayImages(images, columns, rows);
    // Unlike at(0), value(0) is valid on an empty list and gives a null image.
    grid->setCurrentImage(images.value(0));
    grid->show();
    // Lets the layout settle before tests read geometry or send clicks to positions.
    QApplication::processEvents();
  }

  std::unique_ptr<PageGridView> grid;
  QList<SharedVtlImage> images;
};

} // namespace

TEST_F(GridTest, StartsWithOneCurrentCell) {
  PageGridView fresh;
  // A grid that was given no images still has one cell, so currentCell can be used at once.
  ASSERT_EQ(fresh.cells().size(), 1);
  EXPECT_EQ(fresh.currentCell(), fresh.cells().at(0));
  EXPECT_EQ(fresh.imageAreas().size(), 1);
}

TEST_F(GridTest, ThreePhotosOnASixCellGridKeepItsGeometry) {
  show(3, 2, 3);
  ASSERT_EQ(grid->cells().size(), 6);
  EXPECT_EQ(grid->images().size(), 3);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(grid->cells().at(i)->isVisible(), i < 3) << i;
  const QRect first = grid->cells().at(0)->geometry();
  // The empty places keep their room: each cell is about 400 by 400. If the hidden lower row
  // collapsed, the height would be near 800.
  EXPECT_NEAR(first.width(), 1200 / 3, 2);
  EXPECT_NEAR(first.height(), 800 / 2, 2);
  EXPECT_EQ(grid->cells().at(2)->geometry().top(), first.top());
}

TEST_F(GridTest, AClickInAnotherCellAsksForItsPhoto) {
  show(2, 1, 2);
  QSignalSpy requests(grid.get(), &PageGridView::requestCurrentImageChange);
  SingleImageArea *second = singleView(grid->cells().at(1));
  pressAt(second->viewport(), QPoint(50, 50));
  releaseAt(second->viewport(), QPoint(50, 50));
  // Press and release make a single request, which carries the cell's index and its photo.
  ASSERT_EQ(requests.count(), 1);
  EXPECT_EQ(requests.at(0).at(0).toInt(), 1);
  EXPECT_EQ(requests.at(0).at(1).value<SharedVtlImage>(), images.at(1));
  // The current cell's own view asks for nothing.
  SingleImageArea *current = singleView(grid->cells().at(0));
  pressAt(current->viewport(), QPoint(50, 50));
  releaseAt(current->viewport(), QPoint(50, 50));
  EXPECT_EQ(requests.count(), 1);

  QSignalSpy active(grid.get(), &PageGridView::activeImageAreaChanged);
  grid->setCurrentImage(images.at(1));
  ASSERT_EQ(active.count(), 1);
  EXPECT_EQ(grid->currentCell(), grid->cells().at(1));
  // A photo that is in none of the cells leaves the current cell as it was.
  grid->setCurrentImage(makeViewImage());
  EXPECT_EQ(grid->currentCell(), grid->cells().at(1));
}

TEST_F(GridTest, AQuickCorrectClickOnAnotherCellActsOnceThatCellIsCurrent) {
  show(3, 1, 3);
  QSignalSpy requests(grid.get(), &PageGridView::requestCurrentImageChange);
  QSignalSpy changes(grid.get(), &PageGridView::changed);
  int quickCorrects = 0;
  QuickCorrectAction lastAction = QuickCorrectAction::Strength;
  QObject::connect(grid.get(), &PageGridView::quickCorrectChanged, grid.get(),
                   [&](QuickCorrectAction action, Qt::MouseButton, Qt::KeyboardModifiers) {
                     ++quickCorrects;
                     lastAction = action;
                   });
  ModifierButton *red = grid->cells().at(1)->button(QuickCorrectAction::Red);
  pressAt(red, QPoint(3, 3));
  // The press only asks for the cell's photo at first. A correction reported now would be taken
  // for the photo that is still current.
  ASSERT_EQ(requests.count(), 1);
  EXPECT_EQ(quickCorrects, 0);
  grid->setCurrentImage(images.at(1));
  EXPECT_EQ(quickCorrects, 1);
  EXPECT_EQ(lastAction, QuickCorrectAction::Red);
  // The delayed click gives no change report, unlike the direct one below.
  EXPECT_EQ(changes.count(), 0);

  // On the current cell: at once, with a change report.
  pressAt(red, QPoint(3, 3));
  EXPECT_EQ(quickCorrects, 2);
  EXPECT_EQ(changes.count(), 1);

  // A click whose cell does not become current is dropped at the next change of cell.
  pressAt(grid->cells().at(0)->button(QuickCorrectAction::Blue), QPoint(3, 3));
  // Cell 0 was asked for but cell 2 becomes current, which drops the waiting click. Going to cell
  // 0 afterwards must not revive it, so the count stays at 2.
  grid->setCurrentImage(images.at(2));
  grid->setCurrentImage(images.at(0));
  EXPECT_EQ(quickCorrects, 2);
}

TEST_F(GridTest, ZoomLockCopiesRegionAndSplitToTheOtherCells) {
  show(2, 1, 2);
  grid->setSynchronizeViews(true);
  ImageArea *current = grid->cells().at(0)->imageArea();
  ImageArea *other = grid->cells().at(1)->imageArea();
  current->setZoom(0.6f);
  current->centerOn(QPointF(1000, 2000));
  EXPECT_NEAR(other->zoom(), current->zoom(), 0.01);
  EXPECT_NEAR(other->shownRegion().center().x(), current->shownRegion().center().x(), 4.0);
  EXPECT_NEAR(other->shownRegion().center().y(), current->shownRegion().center().y(), 4.0);

  const QRectF region = singleView(grid->cells().at(0))->shownSceneRegion();
  // The slider goes a quarter of the way across the visible region. The other cell is measured
  // against a quarter of its own region, as the two may differ slightly.
  current->setSliderPosition(region.left() + 0.25 * region.width());
  const QRectF otherRegion = singleView(grid->cells().at(1))->shownSceneRegion();
  EXPECT_NEAR(other->sliderPosition(), otherRegion.left() + 0.25 * otherRegion.width(), 1.0);

  // A change of view mode switches the lock off.
  grid->setCurrentViewMode(ImageArea::SIDE_BY_SIDE);
  EXPECT_FALSE(grid->synchronizeViews());
  EXPECT_EQ(grid->cells().at(0)->imageArea()->viewMode(), ImageArea::SIDE_BY_SIDE);
}

TEST_F(GridTest, WithoutZoomLockTheOtherCellsStay) {
  show(2, 1, 2);
  ImageArea *other = grid->cells().at(1)->imageArea();
  const float zoom = other->zoom();
  // Nothing here switches the lock on, so this also shows that a new grid starts without it.
  grid->cells().at(0)->imageArea()->setZoom(1.0f);
  EXPECT_FLOAT_EQ(other->zoom(), zoom);
}

TEST_F(GridTest, TheExposureButtonShowsAtMost150) {
  show(1, 1, 1);
  PageItemWidget *cell = grid->currentCell();
  QSignalSpy changes(grid.get(), &PageGridView::changed);
  const struct {
    int value;
    const char *text;
  } cases[] = {{180, "E: 150"}, {-20, "E: -20"}, {75, "E: 75"}};
  for (const auto &c : cases) {
    // Only the top is capped: 180 shows as 150, while -20 and 75 are shown as they are.
    grid->setCurrentQuickCorrectValue(QuickCorrectAction::Exposure, c.value);
    EXPECT_EQ(cell->button(QuickCorrectAction::Exposure)->text(), QString::fromLatin1(c.text));
  }
  grid->setCurrentQuickCorrectValue(QuickCorrectAction::Green, 7);
  EXPECT_EQ(cell->button(QuickCorrectAction::Green)->text(), QStringLiteral("G: 7"));
  // Values set from code stay silent, so showing them is not taken for an edit by the user.
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(GridTest, FillsAndLoadsTheColourValues) {
  show(1, 1, 1);
  QVTLParams params;
  params.block(0).iDeltaR = 4;
  params.block(0).iDeltaG = -3;
  params.block(0).iDeltaB = 9;
  params.block(0).strength = 90;
  grid->loadParams(&params);
  PageItemWidget *cell = grid->currentCell();
  EXPECT_EQ(cell->quickCorrectValue(QuickCorrectAction::Red), 4);
  // The block's strength appears on the exposure button, not on the one called Strength.
  EXPECT_EQ(cell->quickCorrectValue(QuickCorrectAction::Exposure), 90);
  // Only blue is edited between loading and filling: -6 must replace 9, while red and green come
  // back as loaded.
  cell->setQuickCorrectValue(QuickCorrectAction::Blue, -6);
  QVTLParams filled;
  grid->fillParams(&filled);
  EXPECT_EQ(filled.block(0).iDeltaR, 4);
  EXPECT_EQ(filled.block(0).iDeltaG, -3);
  EXPECT_EQ(filled.block(0).iDeltaB, -6);
  // The cast to the interface gives null at run time unless the grid's class declares it to Qt's
  // meta-object system, even though the static cast compiles.
  EXPECT_EQ(qobject_cast<VTLParamsFill *>(grid.get()), static_cast<VTLParamsFill *>(grid.get()));
}

TEST_F(GridTest, ADetectedExposureHoldsOnlyForItsPhoto) {
  show(2, 1, 2);
  QVTLParams params;
  params.block(0).ASSOn = true;
  params.block(0).strength = 100;
  VTLDetector detector;
  detector.autoStrengthValid = true;
  detector.autoStrength = 130;
  grid->applyDetection(&params, &detector);
  PageItemWidget *first = grid->currentCell();
  // With ASSOn set and a valid detected value, the cell shows 130 and not the 100 stored in the
  // block.
  EXPECT_EQ(first->quickCorrectValue(QuickCorrectAction::Exposure), 130);
  // Loading the same parameters again must not bring the stored 100 back for this photo.
  grid->loadParams(&params);
  EXPECT_EQ(first->quickCorrectValue(QuickCorrectAction::Exposure), 130);

  grid->setCurrentImage(images.at(1));
  // The second photo had no detection of its own, so the same parameters show their stored 100
  // here.
  grid->loadParams(&params);
  EXPECT_EQ(grid->currentCell()->quickCorrectValue(QuickCorrectAction::Exposure), 100);

  // A detection without a value shows the set strength again.
  grid->setCurrentImage(images.at(0));
  params.block(0).ASSOn = false;
  grid->applyDetection(&params, &detector);
  EXPECT_EQ(first->quickCorrectValue(QuickCorrectAction::Exposure), 100);
  params.block(0).ASSOn = true;
  // Setting ASSOn again does not bring 130 back: the detection applied while it was off has
  // dropped the value.
  grid->loadParams(&params);
  EXPECT_EQ(first->quickCorrectValue(QuickCorrectAction::Exposure), 100);
}

TEST_F(GridTest, TheCurrentCellIsFramedOnlyWithTwoCellsOrMore) {
  const QColor frame(69, 197, 227);
  for (int columns : {1, 2}) {
    show(columns, 1, columns);
    const QImage shot = grid->grab().toImage();
    ImageArea *area = grid->currentCell()->imageArea();
    const QPoint corner = area->mapTo(grid.get(), QPoint(0, 0));
    // The point lies one pixel above the image area, halfway along its top edge, where the frame
    // runs outside the photo.
    const QPoint onFrame(corner.x() + area->width() / 2, corner.y() - 1);
    const bool framed = colourDistance(shot.pixel(onFrame), frame.rgb()) < 40;
    EXPECT_EQ(framed, columns >= 2) << columns;
  }
}

TEST_F(GridTest, TheCellFormCarriesItsNames) {
  PageItemWidget cell;
  EXPECT_EQ(cell.objectName(), QStringLiteral("PageItemWidget"));
  EXPECT_EQ(cell.accessibleName(), QStringLiteral("pageItemWidget"));
  for (const char *name :
       {"strengthButton", "exposureButton", "redChannelButton", "greenChannelButton", "blueChannelButton"}) {
    auto *button = cell.findChild<ModifierButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->accessibleName(), QStringLiteral("pageItemWidget/") + QString::fromLatin1(name));
    EXPECT_TRUE(button->isFlat());
  }
  EXPECT_NE(cell.findChild<ImageArea *>(QStringLiteral("imageArea")), nullptr);
  EXPECT_EQ(cell.imageArea()->displayMode(), AbstractImageArea::DISPLAY_SPLIT);
  // The style sheet refers to the button by object name, so a new name must be changed in both
  // places.
  EXPECT_TRUE(cell.styleSheet().contains(QStringLiteral("redChannelButton")));
  SharedVtlImage image = makeViewImage();
  image->preset()->paramsBlock(0).iDeltaR = 12;
  cell.setQuickCorrectValues(image);
  EXPECT_EQ(cell.button(QuickCorrectAction::Red)->text(), QStringLiteral("R: 12"));
  // No strength was set here, so 100 is the default of a new image's preset.
  EXPECT_EQ(cell.button(QuickCorrectAction::Strength)->text(), QStringLiteral("S: 100"));
}

TEST_F(GridTest, AReplacedHostedViewIsConnectedAgainAtOnce) {
  show(2, 1, 2);
  ImageArea *second = grid->cells().at(1)->imageArea();
  // Going to side by side and back ends in a single view again, but in a new one that lacks the
  // connections made to the first.
  second->setViewMode(ImageArea::SIDE_BY_SIDE);
  second->setViewMode(ImageArea::SINGLE_VIEW);
  QApplication::processEvents();
  QSignalSpy requests(grid.get(), &PageGridView::requestCurrentImageChange);
  SingleImageArea *view = singleView(grid->cells().at(1));
  ASSERT_NE(view, nullptr);
  pressAt(view->viewport(), QPoint(40, 40));
  releaseAt(view->viewport(), QPoint(40, 40));
  ASSERT_EQ(requests.count(), 1);
  EXPECT_EQ(requests.at(0).at(0).toInt(), 1);

  // The current cell's new view drives the split copy at once too.
  grid->setSynchronizeViews(true);
  ImageArea *first = grid->cells().at(0)->imageArea();
  ASSERT_EQ(grid->currentCell(), grid->cells().at(0));
  // The mode is changed on the area itself, because the grid's setCurrentViewMode would switch the
  // lock off.
  first->setViewMode(ImageArea::SIDE_BY_SIDE);
  first->setViewMode(ImageArea::SINGLE_VIEW);
  QApplication::processEvents();
  const QRectF region = singleView(grid->cells().at(0))->shownSceneRegion();
  first->setSliderPosition(region.left() + 0.5 * region.width());
  // Only the first cell changed its view since, so the pointer to the second cell's view still
  // holds.
  const QRectF otherRegion = view->shownSceneRegion();
  EXPECT_NEAR(view->sliderPosition(), otherRegion.left() + 0.5 * otherRegion.width(), 1.0);
}
