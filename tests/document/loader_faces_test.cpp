/*
 * Drives the face list model through clicks, drags, crops and resets, with a fake platform in
 * place of a face engine. A new face starts under a negative temporary id, takes one eye after the
 * other, and on acceptance goes to the platform and returns under an engine id. From there the
 * facesUpdated signal carries the list on to the photo. Clicks and releases come in pairs, because
 * overlap with other faces is judged at the release.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include "document/imagemodel.h"
#include "document/qvtlplatform.h"
#include "document/sfbfacesmodel.h"
#include "tests/document/fakeplatform.h"
#include "tests/document/loader_support.h"

using namespace loadertest;

namespace {

// A face list model over a photo whose platform stands in for a face engine, wired to the photo as the loader
// wires it.
class FacesModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_image = makeSharedVtlImage(new VtlImage(QStringLiteral("/photos/plain.jpg")));
    m_fake = new FakePlatform();
    // The facade takes over the fake, which stays reachable through m_fake for setting answers and
    // reading records.
    m_image->setPlatform(new QVTLPlatform(m_fake, m_image.data()));
    m_imageModel = new ImageModel(m_image.data());
    m_imageModel->setSize(QSize(1200, 900), QSize(1600, 1200));
    // The model is given the shared photo and is also its child, so it must not keep the photo
    // alive by itself; the first test checks this.
    m_model = new SFBFacesModel(m_image, m_image.data());
    m_model->setImageModel(m_imageModel);
    // Sender and receiver live in the same thread, so the photo has the new faces as soon as the
    // signal returns.
    QObject::connect(m_model, &SFBFacesModel::facesUpdated, m_image.data(), &VtlImage::setSFBFaces);
  }

  // Creates one face from two eye clicks, each released as the views do; returns the accepted id.
  int createFace(VTL_POINT left, VTL_POINT right) {
    m_model->startFaceCreation();
    const int temporary = m_model->creatingFaceId();
    // addEye returns 0 for a left eye taken, 1 for a right eye taken and 2 for a click that is not
    // taken.
    EXPECT_EQ(m_model->addEye(left), 0);
    m_model->endFaceEdit(temporary);
    EXPECT_EQ(m_model->addEye(right), 1);
    m_model->endFaceEdit(temporary);
    // The spy starts just before the end of the creation, so what it records comes from the
    // acceptance.
    QSignalSpy added(m_model, &SFBFacesModel::requestFaceAdd);
    m_model->endFaceCreation(temporary, true);
    EXPECT_TRUE(m_model->face(temporary).isNull());
    // No signal means the face was refused. Callers check for an id of at least 0 before they go
    // on.
    if (added.isEmpty())
      return -1;
    // The engine knows the face from now on.
    m_fake->faces.push_back(m_fake->added.back());
    return added.last().at(0).value<SFBFace>().id;
  }

  SharedVtlImage m_image;
  // Not owned here: the pointer is valid only as long as the platform object in the photo. The two
  // models below are children of the photo and go with it.
  FakePlatform *m_fake = nullptr;
  ImageModel *m_imageModel = nullptr;
  SFBFacesModel *m_model = nullptr;
};

TEST_F(FacesModelTest, TheImageAndItsFaceModelAreFreedWithTheLastOutsideReference) {
  // QPointers watch the objects without holding a reference, so they can show that dropping
  // m_image was enough.
  const QPointer<VtlImage> image(m_image.data());
  const QPointer<SFBFacesModel> model(m_model);
  ASSERT_NE(m_model->platform(), nullptr);
  m_image.reset();
  // Deferred deletions wait for an event loop, which this test does not run, so they are delivered
  // by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(image.isNull());
  EXPECT_TRUE(model.isNull());
}

TEST_F(FacesModelTest, ManualFacesGetTemporaryIdsThenEngineIdsAndReachThePhoto) {
  EXPECT_TRUE(m_model->faces().isEmpty());
  EXPECT_EQ(m_model->addEye({100, 100}), 2) << "no click is taken outside a creation";

  m_model->startFaceCreation();
  EXPECT_EQ(m_model->creatingFaceId(), -11);
  // Discarding still uses up the temporary id: the next creation gets -12.
  m_model->endFaceCreation(-11, false);
  EXPECT_TRUE(m_model->faces().isEmpty());

  const int first = createFace({400, 400}, {500, 400});
  EXPECT_GE(first, 0);
  // The last temporary id stays readable after its creation has ended, and starting the next one
  // moves it to -13.
  EXPECT_EQ(m_model->creatingFaceId(), -12);
  const SFBFace accepted = m_model->face(first);
  EXPECT_TRUE(accepted.isConfirmed);
  EXPECT_GT(accepted.committedFace.width, 0);
  ASSERT_EQ(m_image->sfbFaces().size(), 1);
  EXPECT_EQ(m_image->sfbFaces().at(0).id, first);
  EXPECT_EQ(m_image->sfbFaces().at(0).eye1.x, 400);

  // A second face: a click inside the first face is not taken; a right eye whose box would overlap
  // the first face is dropped at the release; a right eye clear of it is kept.
  m_model->startFaceCreation();
  const int temporary = m_model->creatingFaceId();
  EXPECT_EQ(temporary, -13);
  EXPECT_EQ(m_model->addEye({450, 420}), 2);
  EXPECT_EQ(m_model->addEye({700, 400}), 0);
  m_model->endFaceEdit(temporary);
  // Taken at the click and dropped at the release. An eye2.x of 0 then means the right eye is
  // unset, which is why a further click can set it.
  EXPECT_EQ(m_model->addEye({580, 400}), 1);
  m_model->endFaceEdit(temporary);
  EXPECT_EQ(m_model->face(temporary).face.eye2.x, 0) << "an overlapping box is refused";
  EXPECT_EQ(m_model->addEye({800, 400}), 1);
  m_model->endFaceEdit(temporary);
  EXPECT_EQ(m_model->addEye({900, 400}), 2) << "both eyes are set";
  m_model->endFaceCreation(temporary, true);
  ASSERT_EQ(m_fake->added.size(), 2u);
  EXPECT_GT(m_fake->added.back().id, first) << "the engine numbers the accepted face";
  EXPECT_EQ(m_model->faces().size(), 2);
  EXPECT_EQ(m_image->sfbFaces().size(), 2);
}

TEST_F(FacesModelTest, DraggedEyeSnapsBackWhenItsFaceWouldOverlapAnother) {
  const int a = createFace({400, 400}, {500, 400});
  const int b = createFace({900, 400}, {1000, 400});
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  m_model->startFaceEdit(b);
  // The flag true selects eye1. Its eyes would now be 400 apart, and the wider box reaches face a,
  // whose eyes lie at 400 and 500.
  m_model->moveEye(b, true, {600, 400});
  EXPECT_EQ(m_model->face(b).face.eye1.x, 600) << "the working record follows the drag";
  // The release compares the box with the other faces and, on overlap, restores the working record
  // from the committed one.
  m_model->endFaceEdit(b);
  EXPECT_EQ(m_model->face(b).face.eye1.x, 900);
  EXPECT_EQ(m_model->face(b).committedFace.eye1.x, 900);
  EXPECT_FALSE(m_model->face(b).isEditing);
}

TEST_F(FacesModelTest, FollowsTheCropOfItsImageModel) {
  const int face = createFace({400, 400}, {500, 400});
  ASSERT_GE(face, 0);
  // The spies are created after the face, so its own signals are not counted.
  QSignalSpy relisted(m_model, &SFBFacesModel::requestFacelistChange);
  QSignalSpy updated(m_model, &SFBFacesModel::facesUpdated);
  // The crop starts at (600, 450) in the preview and (800, 600) at full size. The eyes at (400,
  // 400) and (500, 400) lie outside it either way.
  m_imageModel->setCrop(QRectF(0.5, 0.5, 0.5, 0.5));
  EXPECT_EQ(relisted.count(), 1);
  EXPECT_EQ(updated.count(), 0) << "a crop change alone does not touch the photo's faces";
  EXPECT_TRUE(m_model->faces().isEmpty());
  EXPECT_EQ(m_model->facesForEngine().size(), 1) << "a face outside the crop is still retouched";
  EXPECT_FALSE(m_model->face(face).isNull()) << "a face outside the crop stays in the model";
  m_imageModel->setCrop(QRectF(0.0, 0.0, 0.5, 0.5));
  EXPECT_EQ(m_model->faces().size(), 1);

  // Deleting a child takes it off the photo's list, so it is not freed twice. The model must fall
  // back to a state without the crop source instead of using the old pointer.
  delete m_imageModel;
  m_imageModel = nullptr;
  EXPECT_EQ(m_model->faces().size(), 1) << "a deleted image model is forgotten";
}

TEST_F(FacesModelTest, AResetOrAnUnknownFaceEndsTheCreation) {
  QSignalSpy creation(m_model, &SFBFacesModel::requestFaceCreationChange);
  m_model->startFaceCreation();
  EXPECT_EQ(m_model->addEye({400, 400}), 0);
  m_model->resetFaces();
  EXPECT_FALSE(m_model->isCreatingFace());
  EXPECT_EQ(m_model->addEye({600, 400}), 2) << "no eye is taken after the reset";
  // Two signals are expected: one for the start and one for the end that the reset causes.
  ASSERT_EQ(creation.count(), 2);
  EXPECT_FALSE(creation.last().at(0).toBool());

  m_model->startFaceCreation();
  // An id that matches no face still ends the creation, even with acceptance requested, so the
  // model cannot get stuck in creation mode.
  m_model->endFaceCreation(12345, true);
  EXPECT_FALSE(m_model->isCreatingFace());
  EXPECT_FALSE(creation.last().at(0).toBool());
}

TEST_F(FacesModelTest, TheEngineGetsAcceptedFacesOnlyNeverTheOneBeingDrawn) {
  const int face = createFace({400, 400}, {500, 400});
  ASSERT_GE(face, 0);
  m_model->startFaceCreation();
  EXPECT_EQ(m_model->addEye({1200, 400}), 0);
  // Releasing the left eye leaves the creation open, so the model now holds one accepted and one
  // half-drawn face.
  m_model->endFaceEdit(m_model->creatingFaceId());
  const QList<VTL_FACE> sent = m_model->facesForEngine();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.front().id, face);
}

} // namespace
