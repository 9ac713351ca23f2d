#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QTranslator>
#include <QVBoxLayout>

#include "model/document/sfbfacesmodel.h"
#include "model/qvtlparams.h"
#include "panels/beautify/eyeswidget.h"
#include "panels/beautify/faceselectionwidget.h"
#include "panels/beautify/facewidget.h"
#include "panels/beautify/makeupwidget.h"
#include "panels/beautify/skinwidget.h"
#include "platform/params/vtlparams.h"
#include "tests/panels/facephoto.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

static void registerBeautifyLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

// The face panels as the window's tool bar shows them, with the application's sheet, font and
// catalogue of one language.
class BeautifyLookTest : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    QSettings().clear();
    registerBeautifyLookResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf"));
    QFont font(QStringLiteral("Open Sans"), 12);
    font.setStyleName(QStringLiteral("normal"));
    m_previousFont = QApplication::font();
    QApplication::setFont(font);
    if (m_translator.load(QStringLiteral(":/translations/language_%1.qm").arg(QLatin1String(GetParam()))))
      QCoreApplication::installTranslator(&m_translator);
    QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&m_translator);
    qApp->setStyleSheet(QString());
    QApplication::setFont(m_previousFont);
  }

  TempDir m_root;
  QTranslator m_translator;
  QFont m_previousFont;
};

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
  bar.resize(312, 1500);
  bar.show();
  QCoreApplication::processEvents();
  for (QWidget *panel : panels) {
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
      if (!button->text().isEmpty() && button->isVisibleTo(panel)) {
        EXPECT_LE(button->sizeHint().width(), button->width())
            << GetParam() << " " << button->objectName().toStdString();
      }
    }
    // Nothing is pushed out of the panel's fixed width by a long caption beside it.
    for (QWidget *child : panel->findChildren<QWidget *>()) {
      if (child->isVisibleTo(panel) && child->isWidgetType() && !child->isWindow()) {
        EXPECT_LE(child->mapTo(panel, QPoint(child->width(), 0)).x(), panel->width())
            << GetParam() << " " << child->objectName().toStdString();
      }
    }
    for (QLabel *label : panel->findChildren<QLabel *>()) {
      if (!label->text().isEmpty() && label->isVisibleTo(panel) && !label->wordWrap()) {
        EXPECT_LE(label->sizeHint().width(), label->width())
            << GetParam() << " " << label->objectName().toStdString();
      }
    }
  }
  QDir().mkpath(VTL_GRAB_DIR);
  EXPECT_TRUE(bar.grab().toImage().save(
      QStringLiteral(VTL_GRAB_DIR "/panels-beautify-%1.png").arg(QLatin1String(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Languages, BeautifyLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
