/*
 * Stacks the strength, tone and floating panels into one narrow column, loads a parameter set with
 * its tone switches on, and checks that captions fit, once per language. After the caption checks
 * it grabs the column as an image, compares one header pixel with one body pixel and saves the
 * picture under a name that holds the language code.
 */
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
#include "panels/tone/tonewidget.h"
#include "platform/params/vtlparams.h"
#include "tests/panels/panellookfixture.h"
#include "widgets/strengthwidget.h"

namespace {

class PanelLookTest : public PanelLookFixture {};

TEST_P(PanelLookTest, ToneAndStrengthPanelsShowEveryCaptionWhole) {
  // With no application style sheet the checks below would measure unstyled widgets, so the test
  // stops here instead of passing for the wrong look.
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
  bar.setFixedWidth(rightColumnWidth);
  bar.resize(rightColumnWidth, 560);
  floating->show();
  bar.show();
  // Lets the pending layout and paint events run, so that the caption checks measure the geometry
  // of the shown column.
  QCoreApplication::processEvents();
  expectCaptionsFit(tone, GetParam());
  expectCaptionsClear(tone, GetParam());
  expectCaptionsFit(strength, GetParam());

  const QImage picture = bar.grab().toImage();
  // The header strip is drawn apart from the panel body.
  const QWidget *header = tone->findChild<QWidget *>(QStringLiteral("frame"));
  const QWidget *body = tone->findChild<QWidget *>(QStringLiteral("groupBox"));
  // Both points are mapped into the bar's coordinates because the grab covers the whole bar, not
  // the tone panel alone.
  const QPoint inHeader = header->mapTo(&bar, QPoint(header->width() - 40, 3));
  const QPoint inBody = body->mapTo(&bar, QPoint(2, body->height() - 3));
  EXPECT_NE(picture.pixel(inHeader), picture.pixel(inBody));
  QDir().mkpath(VTL_GRAB_DIR);
  EXPECT_TRUE(
      picture.save(QStringLiteral(VTL_GRAB_DIR "/panels-tone-%1.png").arg(QLatin1String(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
