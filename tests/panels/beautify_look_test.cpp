/*
 * Lays out the face panels at the real column width in each of four languages and measures whether
 * their captions, face counts and swatch names can be read. The tests build live widgets, feed
 * them a photo model or a parameter block, let the event loop settle the layout, and then compare
 * geometry or grabbed pixels. The same bodies run once per language, and the language code is
 * added to most failure messages so that a long translation can be found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include "document/sfbfacesmodel.h"
#include "model/qvtlparams.h"
#include "panels/beautify/eyeswidget.h"
#include "panels/beautify/faceselectionwidget.h"
#include "panels/beautify/facewidget.h"
#include "panels/beautify/foundationwidget.h"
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
  // The stretch takes up the spare height of the 1500 pixel bar, so the panels are not pulled
  // apart to fill it.
  layout->addStretch();

  // The groups and a choice of their features are switched on before loading, so the captions are
  // measured with these rows in use.
  QVTLParams params;
  VTLParams &block = params.block(0);
  block.bGroupEyes = block.fbEyeEnhanceOn = block.fbCatchlightOn = true;
  block.bGroupFace = block.fbTeethOn = block.fbLipSharpOn = true;
  block.bGroupSkin = block.fbSmoothOn = block.skinToneCorrectionOn = true;
  block.bGroupMakeup = block.fbSkinToningOn = block.fbBlushOn = true;
  // The list type is spelled out because the four panels have different classes and a plain braced
  // list could not settle on one element type.
  for (VTLParamsFill *panel : std::initializer_list<VTLParamsFill *>{eyes, face, skin, makeup})
    panel->loadParams(&params);
  bar.setFixedWidth(rightColumnWidth);
  bar.resize(rightColumnWidth, 1500);
  bar.show();
  // Pending layout and show events must run before anything is measured, otherwise the widgets may
  // still have their starting geometry.
  QCoreApplication::processEvents();
  for (QWidget *panel :
       {static_cast<QWidget *>(eyes), static_cast<QWidget *>(face), static_cast<QWidget *>(skin)})
    expectCaptionsClear(panel, GetParam());
  for (QWidget *panel : panels) {
    expectCaptionsFit(panel, GetParam());
    // Nothing is pushed out of the panel's fixed width by a long caption beside it.
    for (QWidget *child : panel->findChildren<QWidget *>()) {
      // Hidden children may hold geometry that was never laid out, and children that are windows,
      // such as popups, do not take room inside the panel.
      if (child->isVisibleTo(panel) && child->isWidgetType() && !child->isWindow()) {
        // The child's right edge is mapped into panel coordinates, so a deeply nested child is
        // held to the same limit: one that starts at 200 and is 40 wide ends at 240.
        EXPECT_LE(child->mapTo(panel, QPoint(child->width(), 0)).x(), panel->width())
            << GetParam() << " " << child->objectName().toStdString();
      }
    }
  }
  keepGrab(bar, QStringLiteral("panels-beautify"));
}

// A group photo's face count of two or three digits still reads whole in the panel's title.
TEST_P(BeautifyLookTest, TheFaceCountOfAGroupPhotoReadsWholeInTheTitle) {
  for (const int count : {20, 120}) {
    FacePhotoPlatform *platform = nullptr;
    const SharedVtlImage photo = makeFacePhoto(&platform);
    // Taken as a copy, since assign below replaces the elements of the same vector and a reference
    // into it would not survive.
    const EngineFaceRecord first = platform->engineFaces.front();
    platform->engineFaces.assign(static_cast<std::size_t>(count), first);
    for (int i = 0; i < count; ++i) {
      EngineFaceRecord &record = platform->engineFaces[static_cast<std::size_t>(i)];
      // The face and both eyes move by the same 4 pixels per record, so the eyes keep their place
      // within the face while no two records are equal. The last of 120 faces is shifted by 476.
      for (int *x : {&record.face[0], &record.leftEye[0], &record.rightEye[0]})
        *x += i * 4;
    }
    auto *faces = new SFBFacesModel(photo, photo.data());
    faces->setImageModel(photo->imageModel());
    QWidget bar;
    auto *layout = new QVBoxLayout(&bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *selection = new FaceSelectionWidget(&bar);
    selection->setObjectName(QStringLiteral("faceSelectionWidget"));
    layout->addWidget(selection);
    bar.setFixedWidth(rightColumnWidth);
    bar.show();
    // The model arrives after the bar is shown, so the title has to grow within a layout that
    // already exists. The events processed next let it do so before it is measured.
    selection->setModel(faces);
    QCoreApplication::processEvents();
    auto *title = selection->findChild<QAbstractButton *>(QStringLiteral("faceRadioButton"));
    ASSERT_NE(title, nullptr);
    // Without this check a title that left out the number would pass the width test below.
    ASSERT_TRUE(title->text().contains(QString::number(count))) << title->text().toStdString();
    EXPECT_GE(title->width(), title->sizeHint().width()) << GetParam() << " " << title->text().toStdString();
    expectCaptionsFit(selection, GetParam());
  }
}

// Where a swatch's name is inked, in rows of the swatch: the first and the last row whose pixels stand
// out from the swatch colour, inside the outline.
std::pair<int, int> nameInk(const QImage &picture, const QRect &swatch, const QColor &colour) {
  // Stays -1 when no row is inked, which the caller turns into a failure of its own.
  int top = -1;
  int bottom = -1;
  // Three pixels are left out on each side to keep clear of the outline. A swatch on rows 10 to 39
  // is scanned from 13 to 36.
  for (int y = swatch.top() + 3; y <= swatch.bottom() - 3; ++y)
    for (int x = swatch.left() + 3; x <= swatch.right() - 3; ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      const int difference = std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                             std::abs(pixel.blue() - colour.blue());
      // The three channel differences are added up, so 40 in each channel makes 120 and is still
      // taken as background, while 41 in each makes 123 and counts as ink. This leaves out faint
      // smoothing at the edges of letters.
      if (difference > 120) {
        if (top < 0)
          top = y;
        bottom = y;
        // Leaves the column loop alone; the scan goes on with the next row, so bottom ends on the
        // last inked one.
        break;
      }
    }
  return {top, bottom};
}

TEST_P(BeautifyLookTest, FoundationNamesStandInTheMiddleOfTheirSwatches) {
  FoundationWidget foundation;
  foundation.show();
  QTest::mouseClick(foundation.showButton(), Qt::LeftButton);
  QListView *list = foundation.colorList();
  ASSERT_TRUE(list->isVisible());
  QCoreApplication::processEvents();
  // The viewport is grabbed and not the whole list, because visualRect gives viewport coordinates
  // and these are used directly as pixel positions.
  const QImage picture = list->viewport()->grab().toImage();
  int seen = 0;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    const QRect swatch = list->visualRect(index);
    // The list scrolls: only the swatches it shows whole are judged.
    if (!list->viewport()->rect().contains(swatch))
      continue;
    ++seen;
    const QColor colour = index.data(Qt::BackgroundRole).value<QBrush>().color();
    const auto [top, bottom] = nameInk(picture, swatch, colour);
    const std::string name = GetParam() + std::string(" ") + index.data().toString().toStdString();
    ASSERT_GE(top, 0) << name << ": no name to read on its swatch";
    // Ink on rows 10 to 19 of a swatch on rows 0 to 29 leaves 10 above and 10 below. Ink down to
    // row 25 would leave 4 below and fail.
    const int above = top - swatch.top();
    const int below = swatch.bottom() - bottom;
    EXPECT_GE(below, 5) << name << ": the name sits on the swatch's bottom edge";
    EXPECT_LE(std::abs(above - below), 6) << name << ": " << above << " above, " << below << " below";
  }
  // Skipped swatches are not judged, so a minimum is needed to keep the test from passing on an
  // empty loop.
  EXPECT_GE(seen, 3);
  keepGrab(*list, QStringLiteral("panels-foundation-swatches"));
}

INSTANTIATE_TEST_SUITE_P(Languages, BeautifyLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
