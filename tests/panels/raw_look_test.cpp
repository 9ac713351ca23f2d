/*
 * Shows the compact RAW panel and the RAW editor panel one above the other in a narrow column and
 * checks that their captions are not cut, once for each language. The fixture sets up the font,
 * style sheet and translation before the panels are built, so they get their texts and sizes from
 * these. Pictures of the column and of the gear menu are kept as well.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QTranslator>
#include <QVBoxLayout>

#include "panels/raw/rawadjustmentswidget.h"
#include "panels/raw/rawwidget.h"
#include "platform/params/vtlrawparams.h"
#include "tests/panels/panellookfixture.h"

namespace {

class RawLookTest : public PanelLookFixture {};

TEST_P(RawLookTest, BothRawPanelsShowEveryCaptionWhole) {
  QWidget bar;
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *compact = new RAWAdjustmentsWidget(&bar);
  compact->setObjectName(QStringLiteral("RawAdjustmentsWidget"));
  auto *editor = new RAWWidget(&bar);
  editor->setObjectName(QStringLiteral("RawWidget"));
  layout->addWidget(compact);
  layout->addWidget(editor);
  layout->addStretch();
  QSharedPointer<VTLRAWParams> params(new VTLRAWParams());
  params->whiteBalance = 129;
  params->tint = 12;
  params->temperature = 4800;
  params->exposure = 0.4f;
  compact->setRawImageInfo(true, QStringLiteral("Testmaker Cam 1"), QStringLiteral("Test 50mm F1.8"));
  compact->readRawParams(params);
  editor->setRawImageInfo(true, QStringLiteral("Testmaker Cam 1"), QStringLiteral("Test 50mm F1.8"));
  editor->readRawParams(params);
  // The editor's panel column is this wide.
  bar.setFixedWidth(312);
  bar.resize(312, 640);
  bar.show();
  // Handling the first round of events can post new ones, such as layout requests, which the
  // second round takes.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  expectCaptionsFit(compact, GetParam());
  expectCaptionsFit(editor, GetParam());
  keepGrab(bar, QStringLiteral("raw-panels"));

  QMenu *menu = compact->rawMenu();
  // popup() returns at once, unlike exec(), so the test can go on and grab the open menu.
  menu->popup(QPoint(0, 0));
  QCoreApplication::processEvents();
  keepGrab(*menu, QStringLiteral("raw-menu"));
  menu->hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, RawLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
