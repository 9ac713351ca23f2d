/*
 * Drives the face selection panel with mouse clicks and model calls over a photo whose two faces
 * have known places. SetUp builds photo, face model and a shown window, but each test hands the
 * model to the panel itself, so the panel without a model can be tested too. What the panel does
 * is then read from its child widgets, found by object name, from the model, and from the
 * application-wide view state and override cursor. Those last two outlive a test and are therefore
 * reset around each one.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/imagemodel.h"
#include "document/sfbfacesmodel.h"
#include "model/appstatemanager.h"
#include "panels/beautify/faceselectionwidget.h"
#include "tests/panels/facephoto.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

namespace {

// Override cursors form a stack and this sees the top one; the pointer is null when none is set.
bool crossCursor() {
  return QApplication::overrideCursor() != nullptr &&
         QApplication::overrideCursor()->shape() == Qt::CrossCursor;
}

// The panel over the real face list model of a photo with two faces, wired as the loader wires it.
class FaceSelectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folders are moved before QSettings is first opened and cleared, so keep this order.
    moveUserFoldersInto(m_root);
    QSettings().clear();
    // The state manager is one instance for the whole process; without this a view switch left on
    // by one test would show in the next.
    AppStateManager::instance()->setFaceState(false, false, false);
    m_photo = makeFacePhoto(&m_platform);
    m_model = new SFBFacesModel(m_photo, m_photo.data());
    m_model->setImageModel(m_photo->imageModel());
    // Carries accepted faces from the model back to the photo. The check of sfbFaces after Apply
    // depends on this connection.
    QObject::connect(m_model, &SFBFacesModel::facesUpdated, m_photo.data(), &VtlImage::setSFBFaces);
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = new FaceSelectionWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("faceSelectionWidget"));
    layout->addWidget(m_panel);
    m_window->show();
    // The tests click on widgets and ask isVisible, and a child widget is only visible once its
    // window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }

  void TearDown() override {
    // The panel goes first, while the fixture's photo and model still exist. Any cursor left on
    // the stack is then removed, as it would otherwise leak into the next test.
    m_window.reset();
    while (QApplication::overrideCursor() != nullptr)
      QApplication::restoreOverrideCursor();
  }

  // Finds a widget by type and object name. A miss is reported with its name and null is returned,
  // so callers use the result at their own risk.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  QListWidget *list() { return child<QListWidget>("faceListWidget"); }
  QString title() { return child<QRadioButton>("faceRadioButton")->text(); }

  // The two eye clicks of the views' face layer, each released.
  void placeEyes(VTL_POINT left, VTL_POINT right) {
    // The id is read once, up front, because both edits belong to the same unfinished face. addEye
    // answers with the index of the eye it placed, 0 and then 1.
    const int id = m_model->creatingFaceId();
    EXPECT_EQ(m_model->addEye(left), 0);
    m_model->endFaceEdit(id);
    EXPECT_EQ(m_model->addEye(right), 1);
    m_model->endFaceEdit(id);
  }

  TempDir m_root;
  FacePhotoPlatform *m_platform = nullptr;
  SharedVtlImage m_photo;
  SFBFacesModel *m_model = nullptr;
  std::unique_ptr<QWidget> m_window;
  FaceSelectionWidget *m_panel = nullptr;
};

TEST_F(FaceSelectionTest, WithoutAModelNothingIsListedAndNoFaceCanBeAdded) {
  m_panel->setModel(nullptr);
  EXPECT_EQ(title(), QStringLiteral("FACE SELECTION (0 found)"));
  EXPECT_EQ(list()->count(), 0);
  EXPECT_FALSE(child<QToolButton>("manuallyAddFaceButton")->isEnabled());
  EXPECT_FALSE(child<QToolButton>("resetManuallyFaceAddButton")->isEnabled());
}

TEST_F(FaceSelectionTest, ListsBothFacesAndACropThatExcludesOneListsOne) {
  m_panel->setModel(m_model);
  EXPECT_EQ(title(), QStringLiteral("FACE SELECTION (2 found)"));
  ASSERT_EQ(list()->count(), 2);
  EXPECT_TRUE(child<QRadioButton>("faceRadioButton")->isChecked()) << "faces switch the group on";
  const QPixmap thumbnail = list()->item(0)->icon().pixmap(80, 80);
  EXPECT_EQ(thumbnail.size(), QSize(80, 80));
  // The thumbnail is cut from the face: the middle of the oval is skin, not the grey around it.
  const QColor middle = thumbnail.toImage().pixelColor(40, 50);
  // The skin is painted with green 180, the background with 70 and the eyes with 30, so a limit of
  // 150 accepts skin only.
  EXPECT_GT(middle.green(), 150);
  EXPECT_EQ(list()->item(1)->sizeHint(), QSize(92, 88));

  // Crops are fractions of the image. The left half ends at 800 of 1600 full pixels: the first
  // face spans 200 to 520 and stays, the second starts at 1000 and goes.
  m_photo->imageModel()->setCrop(QRectF(0.0, 0.0, 0.5, 1.0));
  EXPECT_EQ(title(), QStringLiteral("FACE SELECTION (1 found)"));
  ASSERT_EQ(list()->count(), 1);
  EXPECT_EQ(list()->item(0)->data(Qt::UserRole).toInt(), 0);

  // This crop starts at 0.7 * 1200 = 840, below both faces, which end at 300 + 320 = 620. The list
  // then holds one placeholder row, so its count is 1 although the title says 0.
  m_photo->imageModel()->setCrop(QRectF(0.0, 0.7, 1.0, 0.3));
  ASSERT_EQ(list()->count(), 1);
  EXPECT_EQ(list()->item(0)->text(), QStringLiteral("No faces detected"));
  EXPECT_EQ(title(), QStringLiteral("FACE SELECTION (0 found)"));
  // The placeholder's text shows whole: no scroll bar is laid over it.
  QApplication::processEvents();
  EXPECT_FALSE(list()->horizontalScrollBar()->isVisible());
  EXPECT_LE(list()->visualItemRect(list()->item(0)).bottom(), list()->viewport()->rect().bottom());
  // Faces again scroll as they need.
  m_photo->imageModel()->setCrop(QRectF(0.0, 0.0, 1.0, 1.0));
  ASSERT_EQ(list()->count(), 2);
  EXPECT_EQ(list()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(FaceSelectionTest, AFaceClickAsksForItsBoxEachTime) {
  m_panel->setModel(m_model);
  QSignalSpy selected(m_panel, &FaceSelectionWidget::faceSelected);
  QListWidgetItem *second = list()->item(1);
  const QPoint at = list()->visualItemRect(second).center();
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The second click hits the row that is already current, where a signal tied to a selection
  // change would stay silent.
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_GE(selected.count(), 2);
  const QRect box = selected.last().at(0).toRect();
  // The engine's 500, 150, 160, 160 on the preview, doubled.
  EXPECT_EQ(box, QRect(1000, 300, 320, 320)) << "the engine's face in full-resolution pixels";
}

TEST_F(FaceSelectionTest, AManualFaceNeedsBothEyesBeforeApplyAndIsListedOnlyOnceAccepted) {
  m_panel->setModel(m_model);
  auto *add = child<QToolButton>("manuallyAddFaceButton");
  auto *apply = child<QToolButton>("okManuallyFaceAddButton");
  auto *cancel = child<QToolButton>("cancelManuallyFaceAddButton");
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_TRUE(m_model->isCreatingFace());
  EXPECT_TRUE(crossCursor());
  EXPECT_TRUE(AppStateManager::instance()->showControlPoints())
      << "the eye markers are needed for the clicks";
  EXPECT_TRUE(apply->isVisible());
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_FALSE(add->isVisible());

  const int id = m_model->creatingFaceId();
  // Points are in full-resolution pixels: a y of 900 would lie outside the 600 rows of the
  // preview. It is also clear of both detected faces.
  EXPECT_EQ(m_model->addEye({700, 900}), 0);
  m_model->endFaceEdit(id);
  // Any rebuild now, such as a crop change, must not list the one-eyed face.
  m_photo->imageModel()->setCrop(QRectF(0.0, 0.0, 1.0, 1.0));
  EXPECT_EQ(list()->count(), 2);
  EXPECT_EQ(title(), QStringLiteral("FACE SELECTION (2 found)"));
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_EQ(m_model->addEye({820, 900}), 1);
  m_model->endFaceEdit(id);
  EXPECT_TRUE(apply->isEnabled());

  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_FALSE(m_model->isCreatingFace());
  EXPECT_EQ(list()->count(), 3);
  EXPECT_EQ(title(), QStringLiteral("FACE SELECTION (3 found)"));
  EXPECT_FALSE(crossCursor());
  EXPECT_TRUE(child<QToolButton>("resetManuallyFaceAddButton")->isVisible());
  EXPECT_EQ(m_photo->sfbFaces().size(), 3) << "the photo takes the accepted faces";

  // The platform's redetection seeds its list from the two engine records again, so the manual
  // face is gone.
  QTest::mouseClick(child<QToolButton>("resetManuallyFaceAddButton"), Qt::LeftButton);
  EXPECT_EQ(list()->count(), 2) << "a reset detects the two faces again";
  EXPECT_FALSE(child<QToolButton>("resetManuallyFaceAddButton")->isVisible());
}

TEST_F(FaceSelectionTest, CancelDropsTheManualFaceAndRestoresTheControls) {
  m_panel->setModel(m_model);
  QTest::mouseClick(child<QToolButton>("manuallyAddFaceButton"), Qt::LeftButton);
  // With both eyes set the face could be applied, so this shows that Cancel drops even a complete
  // one.
  placeEyes({700, 900}, {820, 900});
  QTest::mouseClick(child<QToolButton>("cancelManuallyFaceAddButton"), Qt::LeftButton);
  EXPECT_FALSE(m_model->isCreatingFace());
  EXPECT_EQ(list()->count(), 2);
  EXPECT_FALSE(crossCursor());
  EXPECT_TRUE(child<QToolButton>("manuallyAddFaceButton")->isVisible());
  EXPECT_FALSE(child<QToolButton>("okManuallyFaceAddButton")->isVisible());
}

TEST_F(FaceSelectionTest, TheTwoViewSwitchesExcludeEachOtherAndCanBothBeOff) {
  m_panel->setModel(m_model);
  auto *points = child<QCheckBox>("controlPointsCheckBox");
  auto *detection = child<QCheckBox>("fdCheckBox");
  AppStateManager *state = AppStateManager::instance();
  QTest::mouseClick(points, Qt::LeftButton);
  EXPECT_TRUE(state->showControlPoints());
  EXPECT_FALSE(state->showFaceRects());
  QTest::mouseClick(detection, Qt::LeftButton);
  EXPECT_TRUE(detection->isChecked());
  EXPECT_FALSE(points->isChecked());
  EXPECT_TRUE(state->showFaceRects());
  EXPECT_FALSE(state->showControlPoints());
  EXPECT_TRUE(child<QLabel>("instructionLabel")->isVisible());
  // Clicking the active switch again turns it off without bringing the other back, which a plain
  // radio pair could not do.
  QTest::mouseClick(detection, Qt::LeftButton);
  EXPECT_FALSE(detection->isChecked());
  EXPECT_FALSE(points->isChecked());
  EXPECT_FALSE(state->showFaceRects());
  EXPECT_FALSE(state->showControlPoints());
}

TEST_F(FaceSelectionTest, CropModeDisablesTheListAndTheAddButtonsUntilItEnds) {
  m_panel->setModel(m_model);
  // Starting a manual face first gives crop mode a cross cursor to take away and a cancel button
  // to disable. Apply would be disabled here anyway, as no eye is placed yet.
  QTest::mouseClick(child<QToolButton>("manuallyAddFaceButton"), Qt::LeftButton);
  m_panel->setFaceListEnabled(false);
  m_panel->setCropMode(true);
  EXPECT_FALSE(list()->isEnabled());
  EXPECT_FALSE(child<QToolButton>("cancelManuallyFaceAddButton")->isEnabled());
  EXPECT_FALSE(child<QToolButton>("okManuallyFaceAddButton")->isEnabled());
  EXPECT_FALSE(crossCursor()) << "cropping uses its own cursor";
  m_panel->setFaceListEnabled(true);
  m_panel->setCropMode(false);
  EXPECT_TRUE(list()->isEnabled());
  EXPECT_TRUE(child<QToolButton>("cancelManuallyFaceAddButton")->isEnabled());
  // The cursor comes back because the creation was only suspended, not ended, by crop mode.
  EXPECT_TRUE(crossCursor());
  // Ends the creation on the model rather than by a button, so the panel has to follow the model's
  // own state.
  m_model->endFaceCreation(m_model->creatingFaceId(), false);
  EXPECT_TRUE(child<QToolButton>("manuallyAddFaceButton")->isEnabled());
}

TEST_F(FaceSelectionTest, AModelThatGoesWithItsPhotoLeavesAnEmptyPanel) {
  m_panel->setModel(m_model);
  // The panel is not told through setModel: it has to notice the deletion itself and let go of the
  // model.
  delete m_model;
  m_model = nullptr;
  EXPECT_EQ(list()->count(), 0);
  EXPECT_EQ(title(), QStringLiteral("FACE SELECTION (0 found)"));
  EXPECT_FALSE(child<QToolButton>("manuallyAddFaceButton")->isEnabled());
}

} // namespace
