#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QTranslator>
#include <QVBoxLayout>

#include "model/qvtlparams.h"
#include "panels/strength/floatingwidget.h"
#include "panels/strength/strengthwidget.h"
#include "panels/tone/tonewidget.h"
#include "platform/params/vtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

static void registerLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

QString applicationStyleSheet() {
  QFile file(QStringLiteral(":/Style/stylesheet.css"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every caption of the panel fits its widget: no text is cut.
void expectTextsFit(QWidget *panel, const char *lang) {
  for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
    if (!button->text().isEmpty() && button->isVisibleTo(panel)) {
      EXPECT_LE(button->sizeHint().width(), button->width()) << lang << " " << button->objectName().toStdString();
    }
  }
  for (QLabel *label : panel->findChildren<QLabel *>()) {
    if (!label->text().isEmpty() && label->isVisibleTo(panel)) {
      EXPECT_LE(label->sizeHint().width(), label->width()) << lang << " " << label->objectName().toStdString();
    }
  }
}

class PanelLookTest : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    registerLookResources();
    // The program's font, as start-up sets it.
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf"));
    QFont font(QStringLiteral("Open Sans"), 12);
    font.setStyleName(QStringLiteral("normal"));
    m_previousFont = QApplication::font();
    QApplication::setFont(font);
    if (m_translator.load(QStringLiteral(":/translations/language_%1.qm").arg(QLatin1String(GetParam()))))
      QCoreApplication::installTranslator(&m_translator);
    qApp->setStyleSheet(applicationStyleSheet());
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

TEST_P(PanelLookTest, ToneAndStrengthPanelsShowEveryCaptionWhole) {
  ASSERT_FALSE(qApp->styleSheet().isEmpty());
  QWidget bar;
  bar.setObjectName(QStringLiteral("rightBar"));
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *strength = new StrengthWidget(&bar);
  strength->setObjectName(QStringLiteral("strengthWidget"));
  strength->setValue(100);
  auto *tone = new ToneWidget(&bar);
  tone->setObjectName(QStringLiteral("toneWidget"));
  auto *floating = new FloatingWidget(&bar);
  floating->setLooksStrengthVisible(true);
  layout->addWidget(strength);
  layout->addWidget(tone);
  layout->addWidget(floating);
  layout->addStretch();
  QVTLParams params;
  VTLParams &block = params.block(0);
  block.bGroupTone = true;
  block.exposureOn = true;
  block.ASSOn = true;
  block.aggressive = 1;
  block.bFAE = true;
  block.contrastOn = true;
  block.skinDepthOn = true;
  block.skinDepthBias = 2;
  tone->loadParams(&params);
  bar.resize(312, 560);
  floating->show();
  bar.show();
  QCoreApplication::processEvents();
  expectTextsFit(tone, GetParam());
  expectTextsFit(strength, GetParam());

  const QImage picture = bar.grab().toImage();
  // The header strip is drawn apart from the panel body.
  const QWidget *header = tone->findChild<QWidget *>(QStringLiteral("frame"));
  const QWidget *body = tone->findChild<QWidget *>(QStringLiteral("groupBox"));
  const QPoint inHeader = header->mapTo(&bar, QPoint(header->width() - 40, 3));
  const QPoint inBody = body->mapTo(&bar, QPoint(2, body->height() - 3));
  EXPECT_NE(picture.pixel(inHeader), picture.pixel(inBody));
  QDir().mkpath(VTL_GRAB_DIR);
  EXPECT_TRUE(picture.save(QStringLiteral(VTL_GRAB_DIR "/panels-tone-%1.png").arg(QLatin1String(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
