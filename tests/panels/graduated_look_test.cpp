#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/graduated/graduatedfilterwidget.h"
#include "platform/params/lutkey.h"
#include "presets/gradfilterpresets.h"
#include "tests/panels/panellookfixture.h"

namespace {

// The graduated filter under the application sheet and the program's font, in every language, with a
// built-in filter on: no caption is cut, the preset list speaks the language, and a grab is kept.
class GraduatedLookTest : public PanelLookFixture {};

TEST_P(GraduatedLookTest, EveryCaptionShowsWhole) {
  QWidget bar;
  bar.setObjectName(QStringLiteral("rightBar"));
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *panel = new GraduatedFilterWidget(&bar);
  panel->setObjectName(QStringLiteral("graduatedFilterWidget"));
  layout->addWidget(panel);
  layout->addStretch();
  std::unique_ptr<LookGroup> sky(new LookGroup(QStringLiteral("sky")));
  sky->addLook(
      Look::fromFile(QString(), QStringLiteral("sky"), QStringLiteral("Deep Blue Sky.cube"), QString()));
  std::unique_ptr<LookGroup> green(new LookGroup(QStringLiteral("green")));
  sky->setOwnsLooks(true);
  green->setOwnsLooks(true);
  green->addLook(Look::fromFile(QString(), QStringLiteral("green"), QStringLiteral("Lush Green.cube"),
                                QStringLiteral("foliage/")));
  panel->setSkyLookGroups({sky.get()});
  panel->setFoliageLookGroups({green.get()}, {});
  const QList<GradFilterPreset> presets = createBuiltInGradFilterPresets();
  QVTLParams params(4);
  ASSERT_TRUE(applyGradFilterPresetBySource(presets, &params, QStringLiteral("Blue Sky Field Gradient")));
  panel->loadParams(&params);
  panel->findChild<QAbstractButton *>(QStringLiteral("insideButton"))->click();
  bar.setFixedWidth(rightColumnWidth);
  bar.resize(rightColumnWidth, 900);
  bar.show();
  QCoreApplication::processEvents();

  auto *combo = panel->findChild<QComboBox *>(QStringLiteral("presetComboBox"));
  EXPECT_EQ(combo->currentText(), presets.at(6).caption);
  // The widest value a row shows.
  panel->findChild<QSpinBox *>(QStringLiteral("rotationSpinBox"))->setValue(-90);
  for (QSpinBox *spin : panel->findChildren<QSpinBox *>()) {
    const int text = spin->fontMetrics().horizontalAdvance(spin->text());
    EXPECT_LE(text, spin->width()) << GetParam() << " " << spin->objectName().toStdString();
  }
  if (QLatin1String(GetParam()) != QLatin1String("en")) {
    EXPECT_NE(combo->currentText(), presets.at(6).sourceCaption);
  }
  expectCaptionsFit(panel, GetParam());
  // The side switch sets its two captions against the switching arrow on purpose; every row below it
  // keeps its caption clear of its control.
  for (const char *rows : {"groupGradTop", "groupGradControls", "groupControls", "groupSkyFoliage"})
    expectCaptionsClear(panel->findChild<QWidget *>(QLatin1String(rows)), GetParam());
  keepGrab(bar, QStringLiteral("panels-graduated"));

  // A sky look that is not installed shows as missing, in the language of the panel.
  params.block(1).guidBuiltinInlutSky = guidFromHex("0123456789abcdef0123456789abcdef");
  panel->loadParams(&params);
  auto *skyCombo = panel->findChild<QComboBox *>(QStringLiteral("skyEnhancementComboBox"));
  EXPECT_EQ(skyCombo->currentIndex(), -1);
  EXPECT_FALSE(skyCombo->placeholderText().isEmpty());
  QCoreApplication::processEvents();
  keepGrab(*skyCombo, QStringLiteral("panels-graduated-missing"));
}

INSTANTIATE_TEST_SUITE_P(Languages, GraduatedLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
