#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QTranslator>
#include <QVBoxLayout>

#include "panels/crop/cropwidget.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

static void registerCropLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

// The crop panel under the application sheet and the program's font, in every language: no caption is
// cut, and a grab is kept for review.
class CropLookTest : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    registerCropLookResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf"));
    QFont font(QStringLiteral("Open Sans"), 12);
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

TEST_P(CropLookTest, EveryCaptionShowsWhole) {
  QWidget bar;
  bar.setObjectName(QStringLiteral("rightBar"));
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *panel = new CropWidget(&bar);
  panel->setObjectName(QStringLiteral("cropWidget"));
  layout->addWidget(panel);
  layout->addStretch();
  CropSettings settings;
  settings.enabled = true;
  panel->imageChanged(QSize(300, 200), settings);
  bar.resize(312, 260);
  bar.show();
  QCoreApplication::processEvents();
  for (QAbstractButton *button : panel->findChildren<QAbstractButton *>())
    if (!button->text().isEmpty() && button->isVisibleTo(panel)) {
      EXPECT_LE(button->sizeHint().width(), button->width())
          << GetParam() << " " << button->objectName().toStdString();
    }
  for (QLabel *label : panel->findChildren<QLabel *>())
    if (!label->text().isEmpty() && label->isVisibleTo(panel)) {
      EXPECT_LE(label->sizeHint().width(), label->width())
          << GetParam() << " " << label->objectName().toStdString();
    }
  QDir().mkpath(VTL_GRAB_DIR);
  EXPECT_TRUE(
      bar.grab().save(QStringLiteral(VTL_GRAB_DIR "/panels-crop-%1.png").arg(QLatin1String(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Languages, CropLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
