#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QTranslator>
#include <QVBoxLayout>

#include "document/sfbfacesmodel.h"
#include "model/qvtlparams.h"
#include "panels/beautify/eyeswidget.h"
#include "panels/beautify/faceselectionwidget.h"
#include "panels/beautify/facewidget.h"
#include "panels/beautify/makeupwidget.h"
#include "panels/beautify/skinwidget.h"
#include "platform/params/vtlparams.h"
#include "tests/panels/facephoto.h"
#include "tests/panels/panellookfixture.h"

namespace {

// The face panels as the window's tool bar shows them, with the application's sheet, font and
// catalogue of one language.
class BeautifyLookTest : public PanelLookFixture {};

TEST_P(BeautifyLookTest, EveryCaptionOfTheFacePanelsShowsWhole) {
  QWidget bar;
  bar.setObjectName(QStringLiteral("rightBar"));
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *selection = new FaceSelectionWidget(&bar);
  selection->setObjectName(QStringLiteral("faceSelectionWidget"));
  const SharedVtlImage photo = makeFacePhoto();
  auto *faces = new SFBFacesModel(photo, photo.data());
  faces->setImageModel(photo->imageModel());
  selection->setModel(faces);
  // A face moved by hand brings the "Reset Faces" button beside "Manually Add Face".
  ASSERT_FALSE(faces->faces().isEmpty());
  emit faces->requestFaceChange(faces->faces().first());
  auto *eyes = new EyesWidget(&bar);
  eyes->setObjectName(QStringLiteral("eyesWidget"));
  auto *face = new FaceWidget(&bar);
  face->setObjectName(QStringLiteral("faceWidget"));
  auto *skin = new SkinWidget(&bar);
  skin->setObjectName(QStringLiteral("skinWidget"));
  auto *makeup = new MakeupWidget(&bar);
  makeup->setObjectName(QStringLiteral("makeupWidget"));
  const QList<QWidget *> panels = {selection, eyes, face, skin, makeup};
  for (QWidget *panel : panels)
    layout->addWidget(panel);
  layout->addStretch();

  QVTLParams params;
  VTLParams &block = params.block(0);
  block.bGroupEyes = block.fbEyeEnhanceOn = block.fbCatchlightOn = true;
  block.bGroupFace = block.fbTeethOn = block.fbLipSharpOn = true;
  block.bGroupSkin = block.fbSmoothOn = block.skinToneCorrectionOn = true;
  block.bGroupMakeup = block.fbSkinToningOn = block.fbBlushOn = true;
  for (VTLParamsFill *panel : std::initializer_list<VTLParamsFill *>{eyes, face, skin, makeup})
    panel->loadParams(&params);
  bar.setFixedWidth(rightColumnWidth);
  bar.resize(rightColumnWidth, 1500);
  bar.show();
  QCoreApplication::processEvents();
  for (QWidget *panel :
       {static_cast<QWidget *>(eyes), static_cast<QWidget *>(face), static_cast<QWidget *>(skin)})
    expectCaptionsClear(panel, GetParam());
  for (QWidget *panel : panels) {
    expectCaptionsFit(panel, GetParam());
    // Nothing is pushed out of the panel's fixed width by a long caption beside it.
    for (QWidget *child : panel->findChildren<QWidget *>()) {
      if (child->isVisibleTo(panel) && child->isWidgetType() && !child->isWindow()) {
        EXPECT_LE(child->mapTo(panel, QPoint(child->width(), 0)).x(), panel->width())
            << GetParam() << " " << child->objectName().toStdString();
      }
    }
  }
  keepGrab(bar, QStringLiteral("panels-beautify"));
}

INSTANTIATE_TEST_SUITE_P(Languages, BeautifyLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
