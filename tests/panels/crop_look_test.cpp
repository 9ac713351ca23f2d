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
#include "tests/panels/panellookfixture.h"

namespace {

// The crop panel under the application sheet and the program's font, in every language: no caption is
// cut, and a grab is kept for review.
class CropLookTest : public PanelLookFixture {};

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
  bar.setFixedWidth(rightColumnWidth);
  bar.resize(rightColumnWidth, 260);
  bar.show();
  QCoreApplication::processEvents();
  expectCaptionsFit(panel, GetParam());
  keepGrab(bar, QStringLiteral("panels-crop"));
}

INSTANTIATE_TEST_SUITE_P(Languages, CropLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
