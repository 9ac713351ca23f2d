#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include "document/sfbfacesmodel.h"
#include "model/appstatemanager.h"
#include "panels/beautify/faceselectionwidget.h"
#include "tests/panels/facephoto.h"
#include "tests/support/finedetail.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// A face's thumbnail is cut at the screen's resolution: stretched from 80 x 80 pixels, as it was, it
// looked soft on a high-density screen.
TEST(FaceSelectionRatio2, FaceThumbnailsAreDrawnAtTheScreensResolution) {
  TempDir root;
  moveUserFoldersInto(root);
  AppStateManager::instance()->setFaceState(false, false, false);
  const SharedVtlImage photo = makeFacePhoto();
  auto *model = new SFBFacesModel(photo, photo.data());
  model->setImageModel(photo->imageModel());
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *panel = new FaceSelectionWidget(&window);
  layout->addWidget(panel);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(window.devicePixelRatioF(), 2.0);
  panel->setModel(model);
  auto *list = panel->findChild<QListWidget *>(QStringLiteral("faceListWidget"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // The view lays its items out from the event loop.
  QCoreApplication::processEvents();
  const QImage grab = list->viewport()->grab().toImage();
  // The oval's edge and the eyes, inside the thumbnail.
  EXPECT_GT(pixelsWithFineDetail(grab, list->visualItemRect(list->item(0)).adjusted(6, 4, -6, -4)), 50);
  panel->setModel(nullptr);
}
