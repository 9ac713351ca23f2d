/*
 * Puts real tool panels into a bar as wide as the right column and checks that their captions fit,
 * once per language code. Both tests follow the same path: build the panels as children of the
 * bar, give them state, show the bar, let Qt process its pending events, and only then measure.
 * The fixture supplies the caption checks, the column width and the grab of the finished bar. The
 * language under test reaches the checks through GetParam().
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

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/colour/colorwidget.h"
#include "panels/details/detailswidget.h"
#include "panels/finishing/finishingtoolswidget.h"
#include "panels/finishing/jobpostprocessingwidget.h"
#include "panels/preprocess/preprocesswidget.h"
#include "panels/strength/quickcorrectwidget.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"
#include "tests/panels/panellookfixture.h"

namespace {

class ToolPanelLookTest : public PanelLookFixture {};

TEST_P(ToolPanelLookTest, ColourDetailsPreprocessingAndFinishingShowEveryCaptionWhole) {
  // The groups are declared before the bar, so they are destroyed after it and after its child
  // panels, which are handed their addresses below.
  LookGroup sky(QStringLiteral("Sky")), green(QStringLiteral("Green")), brown(QStringLiteral("Brown")),
      input(QStringLiteral("Film"));
  for (LookGroup *group : {&sky, &green, &brown, &input})
    group->setOwnsLooks(true);
  sky.addLook(Look::fromFile(QString(), QStringLiteral("sky"), QStringLiteral("Deep Blue.cube"), QString()));
  green.addLook(Look::fromFile(QString(), QStringLiteral("green"), QStringLiteral("Lush.cube"), QString()));
  brown.addLook(Look::fromFile(QString(), QStringLiteral("brown"), QStringLiteral("Autumn.cube"), QString()));
  input.addLook(Look::fromFile(QString(), QStringLiteral("Input"), QStringLiteral("Slide.cube"), QString()));

  QWidget bar;
  bar.setObjectName(QStringLiteral("rightBar"));
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *colour = new ColorWidget(&bar);
  colour->setObjectName(QStringLiteral("colorWidget"));
  colour->setSkyLookGroups({&sky});
  colour->setFoliageLookGroups({&green}, {&brown});
  auto *details = new DetailsWidget(&bar);
  details->setObjectName(QStringLiteral("detailsWidget"));
  auto *preprocess = new PreprocessWidget(&bar);
  preprocess->setObjectName(QStringLiteral("preprocessWidget"));
  preprocess->setLutGroups({&input});
  auto *finishing = new FinishingToolsWidget(&bar);
  finishing->setObjectName(QStringLiteral("finishingToolsWidget"));
  // The casts give the braced list one element type; the four pointers differ in type, so the loop
  // could not deduce it.
  for (QWidget *panel : {static_cast<QWidget *>(colour), static_cast<QWidget *>(details),
                         static_cast<QWidget *>(preprocess), static_cast<QWidget *>(finishing)})
    layout->addWidget(panel);
  layout->addStretch();

  QVTLParams params;
  VTLParams &block = params.block(0);
  block.bGroupColor = block.TCCOn = block.DCFOn = block.tintOn = block.bBuiltinInLutSky = true;
  block.bGroupDetails = block.sharpenOn = block.noiseRemovalOn = true;
  block.bGroupPreprocess = block.bPreprocessEV = block.binLUT = true;
  block.iPreprocessEV = -30;
  // The finishing switches live in block 3, while the colour, details and preprocessing ones above
  // are set in block 0.
  params.block(3).bGroupFinishing = params.block(3).bFinishTemp = params.block(3).bFinishContrast = true;
  params.block(3).iFinishTemp = 24;
  for (VTLParamsFill *panel : std::initializer_list<VTLParamsFill *>{colour, details, preprocess, finishing})
    panel->loadParams(&params);
  VTLDetector detector;
  detector.noiseDetected = true;
  details->applyDetection(&params, &detector);
  // A fixed width keeps the layout from widening the window to suit a long caption, so a caption
  // that needs more room has to show up as a misfit.
  bar.setFixedWidth(rightColumnWidth);
  bar.resize(rightColumnWidth, 1260);
  bar.show();
  // Showing only queues part of the layout work; the geometry is measured after these events have
  // been handled.
  QCoreApplication::processEvents();
  for (QWidget *panel : {static_cast<QWidget *>(colour), static_cast<QWidget *>(details),
                         static_cast<QWidget *>(preprocess), static_cast<QWidget *>(finishing)}) {
    expectCaptionsFit(panel, GetParam());
    expectCaptionsClear(panel, GetParam());
  }
  keepGrab(bar, QStringLiteral("panels-toolpanels"));
}

TEST_P(ToolPanelLookTest, QuickCorrectAndJobPanelsShowEveryCaptionWhole) {
  QWidget bar;
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *quick = new QuickCorrectWidget(&bar);
  quick->setObjectName(QStringLiteral("quickCorrectWidget"));
  quick->setQuickCorrectValue(0, 100);
  quick->setQuickCorrectValue(1, 35);
  auto *job = new JobPostprocessingWidget(&bar);
  job->setObjectName(QStringLiteral("jobPostprocessingWidget"));
  layout->addWidget(quick);
  layout->addWidget(job);
  // The stretch takes the spare height, so the two panels are not pulled apart to fill the 520
  // pixels.
  layout->addStretch();
  bar.setFixedWidth(rightColumnWidth);
  bar.resize(rightColumnWidth, 520);
  bar.show();
  QCoreApplication::processEvents();
  expectCaptionsFit(quick, GetParam());
  expectCaptionsFit(job, GetParam());
  keepGrab(bar, QStringLiteral("panels-quickcorrect"));
}

// Every TEST_P above runs once per value, so two tests and four languages make eight runs.
INSTANTIATE_TEST_SUITE_P(Languages, ToolPanelLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
