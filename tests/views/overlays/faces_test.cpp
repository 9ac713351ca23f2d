/*
 * Tests the two face overlays in a real view: FDFacesLayer, which draws the engine's detected
 * rectangles, and SFBFacesLayer, whose items edit the beautification faces. An edit makes a round
 * trip: a mouse event reaches an item, the item sends a request, SFBFacesModel changes the face
 * and its signal moves the marker. Several tests break into that trip by blocking the signal,
 * removing the face or rebuilding the list. Layers and items that are dropped leave the scene at
 * once but are deleted from the event loop, so tests run the loop before they end.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QSignalSpy>

#include "document/qvtlplatform.h"
#include "document/sfbfacesmodel.h"
#include "model/appstatemanager.h"
#include "tests/views/overlays/facefixture.h"
#include "tests/views/viewevents.h"
#include "views/imagearea.h"
#include "views/imageitem.h"
#include "views/overlays/fdfaceslayer.h"
#include "views/overlays/sfbeyeitem.h"
#include "views/overlays/sfbfaceitem.h"
#include "views/overlays/sfbfaceslayer.h"
#include "views/pagegridview.h"
#include "views/pageitemwidget.h"
#include "views/singleimagearea.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"

namespace {

// Rectangles are x, y, width and height. They are filled in whatever the flags say, so the flags
// alone decide the colours.
EngineFaceRecord makeRecord(bool faceFound, bool eyesFound) {
  EngineFaceRecord record;
  const std::int32_t face[4] = {100, 120, 400, 420};
  const std::int32_t left[4] = {180, 200, 60, 40};
  const std::int32_t right[4] = {340, 200, 60, 40};
  std::copy(face, face + 4, record.face);
  std::copy(left, left + 4, record.leftEye);
  std::copy(right, right + 4, record.rightEye);
  record.faceFound = faceFound ? 1 : 0;
  record.eyesFound = eyesFound ? 1 : 0;
  return record;
}

struct FlagCase {
  const char *name;
  bool faceFound;
  bool eyesFound;
  Qt::GlobalColor faceColour;
  Qt::GlobalColor eyeColour;
};

class FdFlagsTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FdFlagsTest, DrawsTheFaceAndEyesInTheColoursOfTheFlags) {
  auto *platform = new FacePlatform();
  platform->faeFaces = {makeRecord(GetParam().faceFound, GetParam().eyesFound)};
  SharedVtlImage image = makeFaceImage(platform);
  FDFacesLayer layer(image->platform());
  const QList<QGraphicsItem *> children = layer.childItems();
  ASSERT_EQ(children.size(), 3);
  // The children come in a fixed order, the face first and then the left and the right eye, and
  // the loop relies on it for both rectangles and colours.
  const QRectF rects[3] = {QRectF(100, 120, 400, 420), QRectF(180, 200, 60, 40), QRectF(340, 200, 60, 40)};
  for (int i = 0; i < 3; ++i) {
    auto *rect = dynamic_cast<QGraphicsRectItem *>(children.at(i));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->rect(), rects[i]);
    // A cosmetic pen keeps its width on screen at any zoom.
    EXPECT_TRUE(rect->pen().isCosmetic());
    EXPECT_EQ(rect->brush().style(), Qt::NoBrush);
    EXPECT_EQ(rect->pen().color(), QColor(i == 0 ? GetParam().faceColour : GetParam().eyeColour)) << i;
  }
}

// The two flags read in opposite ways: a set face flag draws green, while a set eyes flag draws
// red.
INSTANTIATE_TEST_SUITE_P(Flags, FdFlagsTest,
                         ::testing::Values(FlagCase{"faceSetEyesClear", true, false, Qt::green, Qt::green},
                                           FlagCase{"faceClearEyesSet", false, true, Qt::red, Qt::red},
                                           FlagCase{"bothSet", true, true, Qt::green, Qt::red},
                                           FlagCase{"bothClear", false, false, Qt::red, Qt::green}),
                         [](const ::testing::TestParamInfo<FlagCase> &row) {
                           return std::string(row.param.name);
                         });

TEST(FdFacesLayerTest, IsEmptyWithoutAnAnalysedImage) {
  // The cast gives the null pointer its type, so the constructor is chosen for a platform
  // interface.
  QVTLPlatform withoutEngine(static_cast<IVTLPlatform *>(nullptr));
  EXPECT_TRUE(FDFacesLayer(&withoutEngine).childItems().isEmpty());
  EXPECT_TRUE(FDFacesLayer(nullptr).childItems().isEmpty());
  auto *platform = new FacePlatform();
  platform->faeFaces = {makeRecord(true, true)};
  // The record is still there, so an empty layer shows that the error result was respected and not
  // merely that no faces were found.
  platform->faeResult = -1;
  SharedVtlImage image = makeFaceImage(platform);
  EXPECT_TRUE(FDFacesLayer(image->platform()).childItems().isEmpty());
}

const QRect kFace1(1000, 1000, 800, 800);
const QPoint kLeft1(1200, 1300);
const QPoint kRight1(1600, 1300);

// A single view of 805 x 605 pixels over a 4000 x 3000 photo with two beautification faces, the second
// without its right eye, and the editable face layer shown.
class FaceViewTest : public ::testing::Test {
protected:
  void SetUp() override { build(AbstractImageArea::DISPLAY_CORRECTED); }

  void build(AbstractImageArea::DisplayMode mode) {
    platform = new FacePlatform();
    // The faces have to be on the platform before the image and its model are built, because the
    // model takes its list from there. The default QPoint() is (0, 0), which stands for an eye
    // that is not set.
    platform->beautyFaces = {makeFace(1, kFace1, kLeft1, kRight1),
                             makeFace(2, QRect(2500, 1000, 600, 600), QPoint(2650, 1200), QPoint())};
    image = makeFaceImage(platform);
    faces = std::make_unique<SFBFacesModel>(image);
    // The image gets a plain pointer; the fixture keeps the ownership.
    image->setSFBFacesModel(faces.get());
    view = std::make_unique<SingleImageArea>();
    view->resize(805, 605);
    view->setDisplayMode(mode);
    view->setVtlImage(image);
    view->show();
    QApplication::processEvents();
    // Comes after the image is set and the events have run, so that the layer is made for a view
    // that is laid out.
    view->showSfbFacesLayer();
  }

  void TearDown() override {
    // The view goes first, because its layers still point to the model.
    view.reset();
    faces.reset();
    // Layers the view dropped are deleted from the event loop.
    QApplication::processEvents();
  }

  // Index 1 is the layer over the corrected picture, index 0 the one over the original.
  SFBFacesLayer *layer() const { return view->sfbFacesLayer(1); }
  QWidget *viewport() const { return view->viewport(); }
  QPoint at(const QPointF &scenePoint) const { return view->mapFromScene(scenePoint); }
  // Gives the whole photo pixel under a view pixel, which is what a face stores. With the photo
  // shrunk to fit, one view pixel covers several photo pixels, so a click at at(p) does not come
  // back as exactly p; tests compare with this value instead.
  QPoint rounded(const QPoint &viewPoint) const { return view->mapToScene(viewPoint).toPoint(); }

  FacePlatform *platform = nullptr;
  SharedVtlImage image;
  std::unique_ptr<SFBFacesModel> faces;
  std::unique_ptr<SingleImageArea> view;
};

TEST_F(FaceViewTest, ShowsEachFaceWithTheEyesItHas) {
  ASSERT_NE(layer(), nullptr);
  // Only the corrected picture is displayed, so the original has no layer.
  EXPECT_EQ(view->sfbFacesLayer(0), nullptr);
  // The layer works in pixels of the full photo, not of the 1200 x 900 preview, so face
  // coordinates need no conversion.
  EXPECT_EQ(layer()->size(), QSizeF(4000, 3000));
  ASSERT_EQ(layer()->faceItems().size(), 2);
  SFBFaceItem *first = layer()->faceItem(1);
  SFBFaceItem *second = layer()->faceItem(2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->rect(), QRectF(kFace1));
  EXPECT_EQ(first->leftEye()->pos(), QPointF(kLeft1));
  EXPECT_TRUE(first->rightEye()->isVisible());
  EXPECT_TRUE(second->leftEye()->isVisible());
  EXPECT_FALSE(second->rightEye()->isVisible());
  // The inverse of the zoom cancels the view's scaling and keeps the marker the same size on
  // screen.
  EXPECT_DOUBLE_EQ(first->leftEye()->scale(), 1.0 / view->zoom());
}

// Runs of pixels in one row or column of a rendering that match a colour.
int run(const QImage &image, bool row, int index, const std::function<bool(QRgb)> &match) {
  int count = 0;
  // A row is walked along the width, a column along the height; index picks which row or column.
  const int length = row ? image.width() : image.height();
  for (int i = 0; i < length; ++i)
    count += match(row ? image.pixel(i, index) : image.pixel(index, i)) ? 1 : 0;
  return count;
}

TEST_F(FaceViewTest, AtZoomFourMarkersAreTwentyScreenPixelsAndTheOutlineOne) {
  // Zooms the layer alone, while the view keeps its own scale; the rendering below supplies the
  // matching factor of four.
  layer()->setZoom(4.0);
  SFBFaceItem *first = layer()->faceItem(1);
  EXPECT_DOUBLE_EQ(first->leftEye()->scale(), 0.25);
  // A marker 20 wide scaled by 0.25 covers 5 photo pixels, which are 20 screen pixels at zoom 4.
  EXPECT_DOUBLE_EQ(first->leftEye()->mapRectToParent(first->leftEye()->rect()).width(), 5.0);
  // Four screen pixels per image pixel: the eye and the top edge of the box, drawn without smoothing.
  QGraphicsScene *scene = view->scene();
  const auto render = [scene](const QRectF &source) {
    // Renders the scene straight into an image, so neither the size nor the scale of the view has
    // a say in the result.
    QImage shot(static_cast<int>(source.width() * 4), static_cast<int>(source.height() * 4),
                QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    scene->render(&painter, QRectF(shot.rect()), source);
    return shot;
  };
  // The colours are matched loosely, so that a marker mixed with the picture behind it still
  // counts.
  const auto yellow = [](QRgb p) { return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) < 120; };
  const auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 120; };
  const QImage eye = render(QRectF(kLeft1.x() - 25, kLeft1.y() - 25, 50, 50));
  // The 50 photo pixels around the eye become 200, so row 100 runs through the middle of the
  // marker.
  EXPECT_NEAR(run(eye, true, 100, yellow), 20, 2);
  const QImage edge = render(QRectF(1300, 990, 20, 20));
  // Column 40 is photo x = 1310, which crosses the top edge of the box at y = 1000 and nothing
  // else of it. The outline has to stay one pixel thick although everything else is four times
  // larger.
  EXPECT_EQ(run(edge, false, 40, blue), 1);
}

TEST_F(FaceViewTest, AnEyeDragAsksTheModelAndFollowsItsAnswer) {
  SFBFaceItem *first = layer()->faceItem(1);
  QSignalSpy starts(first, &SFBFaceItem::requestEditStart);
  int moves = 0;
  QObject::connect(first, &SFBFaceItem::requestEyeMove, first, [&moves] { ++moves; });
  QSignalSpy ends(first, &SFBFaceItem::requestEditEnd);
  const QPoint start = at(kLeft1);
  pressAt(viewport(), start);
  EXPECT_EQ(starts.count(), 1);
  EXPECT_TRUE(faces->face(1).isEditing);
  // Without the model's answer the marker stays where it is.
  faces->blockSignals(true);
  // The model still takes this move but cannot announce it, so its face changes while the marker
  // stays put: the item does not move itself.
  moveTo(viewport(), start + QPoint(5, 5));
  faces->blockSignals(false);
  EXPECT_EQ(first->leftEye()->pos(), QPointF(kLeft1));
  EXPECT_NE(faces->face(1).face.eye1.x, kLeft1.x());
  const QPoint end = start + QPoint(12, 8);
  moveTo(viewport(), end);
  // Both moves were requested, also the one whose answer was blocked.
  EXPECT_EQ(moves, 2);
  // The marker goes to the pointer's position itself, so the blocked move leaves no offset behind.
  EXPECT_EQ(first->leftEye()->pos(), QPointF(rounded(end)));
  releaseAt(viewport(), end);
  EXPECT_EQ(ends.count(), 1);
  const SFBFace moved = faces->face(1);
  EXPECT_FALSE(moved.isEditing);
  // The release turns the edited position into the committed one and leaves the other eye alone.
  EXPECT_EQ(QPoint(moved.committedFace.eye1.x, moved.committedFace.eye1.y), rounded(end));
  EXPECT_EQ(QPoint(moved.committedFace.eye2.x, moved.committedFace.eye2.y), kRight1);
}

TEST_F(FaceViewTest, TwoClicksWhileCreatingPlaceBothEyes) {
  faces->startFaceCreation();
  // The model gives the new face an id, by which the layer must already have an item, still
  // without visible eyes.
  const int id = faces->creatingFaceId();
  SFBFaceItem *created = layer()->faceItem(id);
  ASSERT_NE(created, nullptr);
  EXPECT_FALSE(created->leftEye()->isVisible());
  // A click inside another face is not taken.
  pressAt(viewport(), at(QPointF(1400, 1700)));
  releaseAt(viewport(), at(QPointF(1400, 1700)));
  // An eye that is not placed yet has the coordinate 0; the click at (1400, 1700) was inside the
  // first face's box, which spans 1000 to 1800 both ways.
  EXPECT_EQ(faces->face(id).face.eye1.x, 0);
  // This point and the second one lie below both existing boxes, so the clicks are free to place
  // eyes.
  const QPoint first = at(QPointF(3000, 2200));
  pressAt(viewport(), first);
  releaseAt(viewport(), first);
  const QPoint second = at(QPointF(3400, 2200));
  pressAt(viewport(), second);
  // The eye just placed follows the held button.
  const QPoint dragged = second + QPoint(6, 4);
  moveTo(viewport(), dragged);
  releaseAt(viewport(), dragged);
  // The first eye stays at its click, while the second ends where the button was released and not
  // where it was pressed.
  const VTL_FACE face = faces->face(id).face;
  EXPECT_EQ(QPoint(face.eye1.x, face.eye1.y), rounded(first));
  EXPECT_EQ(QPoint(face.eye2.x, face.eye2.y), rounded(dragged));
  EXPECT_EQ(created->leftEye()->pos(), QPointF(rounded(first)));
  EXPECT_EQ(created->rightEye()->pos(), QPointF(rounded(dragged)));
  EXPECT_TRUE(created->rightEye()->isVisible());
}

TEST_F(FaceViewTest, APressWhenNoFaceIsCreatedPansTheView) {
  // At full size the photo is far larger than the view, so there is something to scroll.
  view->setZoom(1.0f);
  const QPoint from(600, 500);
  // The press has to land on the layer itself; on a face or an eye it would test something else.
  ASSERT_EQ(view->itemAt(from), static_cast<QGraphicsItem *>(layer()));
  const QPointF centre = view->mapToScene(viewport()->rect().center());
  pressAt(viewport(), from);
  moveTo(viewport(), from - QPoint(50, 40));
  moveTo(viewport(), from - QPoint(100, 80));
  releaseAt(viewport(), from - QPoint(100, 80));
  // Dragging to the left brings parts further right into view. Of the 100 pixels dragged more than
  // half must arrive, which leaves room for where the pan starts.
  EXPECT_GT(view->mapToScene(viewport()->rect().center()).x(), centre.x() + 50);
}

TEST_F(FaceViewTest, AReplacedModelNoLongerChangesTheLayer) {
  auto *otherPlatform = new FacePlatform();
  otherPlatform->beautyFaces = {makeFace(7, QRect(200, 200, 500, 500), QPoint(350, 400), QPoint(550, 400))};
  SharedVtlImage other = makeFaceImage(otherPlatform);
  SFBFacesModel second(other);
  // From here the layer shows the one face of the second model and must be disconnected from the
  // first.
  layer()->setModel(&second);
  ASSERT_EQ(layer()->faceItems().size(), 1);
  ASSERT_NE(layer()->faceItem(7), nullptr);
  // A removal, a new face and a rebuild are the ways in which the old model could still reach the
  // layer.
  faces->removeFace(1);
  faces->startFaceCreation();
  emit faces->requestFacelistChange();
  EXPECT_EQ(layer()->faceItems().size(), 1);
  EXPECT_NE(layer()->faceItem(7), nullptr);
  // A deletion of an id without an item changes nothing.
  second.removeFace(99);
  EXPECT_EQ(layer()->faceItems().size(), 1);
  // Also needed for the end of the test: second is destroyed there, before the fixture takes down
  // the view and its layer.
  layer()->setModel(nullptr);
  EXPECT_TRUE(layer()->faceItems().isEmpty());
  EXPECT_TRUE(layer()->childItems().isEmpty());
}

TEST_F(FaceViewTest, AModelThatDropsTheFaceFromItsReleaseAnswerDoesNotCrash) {
  // The slot runs directly inside the model's signal, so the face disappears while its item is
  // still handling the mouse release.
  QObject::connect(faces.get(), &SFBFacesModel::requestFaceChange, faces.get(), [this](const SFBFace &face) {
    if (face.id == 1 && !face.isEditing)
      faces->removeFace(1);
  });
  // A QPointer becomes null when the object is deleted, so the test can watch the item without
  // keeping it alive.
  QPointer<SFBFaceItem> first = layer()->faceItem(1);
  const QPoint start = at(kLeft1);
  pressAt(viewport(), start);
  moveTo(viewport(), start + QPoint(4, 4));
  releaseAt(viewport(), start + QPoint(4, 4));
  EXPECT_EQ(layer()->faceItem(1), nullptr);
  // The item must outlive its own event handler: it is out of the layer and the scene at once, but
  // its deletion waits for the event loop.
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->scene(), nullptr);
  EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
}

TEST_F(FaceViewTest, AModelThatRebuildsDuringADragDoesNotCrash) {
  // Here the list is rebuilt during the edit, so the item that took the press can be replaced
  // while the button is still down.
  QObject::connect(faces.get(), &SFBFacesModel::requestFaceChange, faces.get(), [this](const SFBFace &face) {
    if (face.isEditing)
      emit faces->requestFacelistChange();
  });
  const QPoint start = at(kLeft1);
  pressAt(viewport(), start);
  moveTo(viewport(), start + QPoint(4, 4));
  // A second move and a release follow, to show that events after a rebuild do not reach an item
  // that is gone.
  moveTo(viewport(), start + QPoint(8, 8));
  releaseAt(viewport(), start + QPoint(8, 8));
  QApplication::processEvents();
  // Rebuilding replaces the items, not the faces, so there are still two.
  EXPECT_EQ(layer()->faceItems().size(), 2);
}

TEST_F(FaceViewTest, ShowingAndHidingDetectedFacesFollowsTheDisplayMode) {
  platform->faeFaces = {makeRecord(true, false)};
  view->showFdFacesLayer();
  EXPECT_EQ(view->fdFacesLayer(0), nullptr);
  ASSERT_NE(view->fdFacesLayer(1), nullptr);
  // One record gives three rectangles: the face and its two eyes.
  EXPECT_EQ(view->fdFacesLayer(1)->childItems().size(), 3);
  view->setDisplayMode(AbstractImageArea::DISPLAY_SPLIT);
  // The layers are asked for again after the change of mode, now for both pictures.
  view->showFdFacesLayer();
  view->showSfbFacesLayer();
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(view->fdFacesLayer(i), nullptr);
    // Each layer hangs below the picture it belongs to, so it is placed and clipped with it.
    EXPECT_EQ(view->fdFacesLayer(i)->parentItem(), i == 0
                                                       ? static_cast<QGraphicsItem *>(view->originalItem())
                                                       : static_cast<QGraphicsItem *>(view->correctedItem()));
    ASSERT_NE(view->sfbFacesLayer(i), nullptr);
    EXPECT_EQ(view->sfbFacesLayer(i)->faceItems().size(), 2);
  }
  view->hideFdFacesLayer();
  view->hideSfbFacesLayer();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(view->fdFacesLayer(i), nullptr);
    EXPECT_EQ(view->sfbFacesLayer(i), nullptr);
  }
  // The pictures have no children left right after hiding, even though the layers are deleted
  // later.
  EXPECT_TRUE(view->originalItem()->childItems().isEmpty());
  EXPECT_TRUE(view->correctedItem()->childItems().isEmpty());
}

TEST_F(FaceViewTest, AnotherImageEmptiesTheFaceLayer) {
  // The new image has no face model, so the layer stays but lets go of the old model and its
  // items.
  view->setVtlImage(makeFaceImage(new FacePlatform()));
  ASSERT_NE(layer(), nullptr);
  EXPECT_EQ(layer()->model(), nullptr);
  EXPECT_TRUE(layer()->faceItems().isEmpty());
}

class FaceSplitTest : public FaceViewTest {
protected:
  // Builds the same view in split mode and does not call the base version, which would build
  // another one first.
  void SetUp() override { build(AbstractImageArea::DISPLAY_SPLIT); }
  SplitViewModel *split() const { return view->splitView()->model(); }
};

TEST_F(FaceSplitTest, APressOnTheFaceLayerShowsTheOriginalUntilRelease) {
  const QPoint onLayer = at(QPointF(3500, 2500));
  pressAt(viewport(), onLayer);
  // While the button is held the split is gone; the release brings it back.
  EXPECT_FALSE(split()->hasSplit());
  releaseAt(viewport(), onLayer);
  EXPECT_TRUE(split()->hasSplit());
  // The same holds for a press on an eye, which also starts an edit.
  const QPoint onEye = at(kLeft1);
  pressAt(viewport(), onEye);
  EXPECT_FALSE(split()->hasSplit());
  releaseAt(viewport(), onEye);
  EXPECT_TRUE(split()->hasSplit());
}

TEST_F(FaceSplitTest, APressWhileCreatingAFaceKeepsTheSplit) {
  faces->startFaceCreation();
  const QPoint onLayer = at(QPointF(3500, 2500));
  pressAt(viewport(), onLayer);
  // While a face is being created a press is there to place an eye, so it must not switch the
  // picture.
  EXPECT_TRUE(split()->hasSplit());
  releaseAt(viewport(), onLayer);
  EXPECT_TRUE(split()->hasSplit());
}

TEST(FaceGridTest, TheApplicationStateShowsAndHidesTheCurrentCellsLayers) {
  auto *platform = new FacePlatform();
  platform->beautyFaces = {makeFace(1, kFace1, kLeft1, kRight1)};
  platform->faeFaces = {makeRecord(true, true)};
  SharedVtlImage image = makeFaceImage(platform);
  SFBFacesModel faces(image);
  image->setSFBFacesModel(&faces);
  // Declared after the image and the face model, so the grid is destroyed before them and its
  // layers do not outlive the model they use.
  PageGridView grid;
  grid.resize(900, 700);
  grid.displayImages({image}, 1, 1);
  grid.setCurrentImage(image);
  grid.show();
  QApplication::processEvents();
  // qobject_cast gives null when the cell hosts another kind of view, which the next line catches.
  auto *view = qobject_cast<SingleImageArea *>(grid.currentCell()->imageArea()->hostedView());
  ASSERT_NE(view, nullptr);
  AppStateManager *state = AppStateManager::instance();
  // The call goes to the shared application state and not to the view, so it shows that the grid
  // passes the state on to its current cell.
  state->setFaceState(false, true, true);
  EXPECT_NE(view->sfbFacesLayer(1), nullptr);
  EXPECT_NE(view->fdFacesLayer(1), nullptr);
  // Hides both layers and also leaves the shared state without faces for the tests that follow.
  state->setFaceState(false, false, false);
  EXPECT_EQ(view->sfbFacesLayer(1), nullptr);
  EXPECT_EQ(view->fdFacesLayer(1), nullptr);
  // The dropped layers are deleted from the event loop.
  QApplication::processEvents();
}

} // namespace
