#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QFile>

#include "correctionlibraries.h"
#include "correctionpipeline.h"
#include "enginesession.h"
#include "engineview.h"
#include "imagedescriptor.h"
#include "imagereader.h"
#include "lookregistry.h"
#include "preset.h"
#include "presetfile.h"
#include "presetgroup.h"
#include "qvtlparams.h"

static void initCorrectionResources() {
  Q_INIT_RESOURCE(presets);
}

namespace {

const char *const kBuiltinFiles[] = {
    ":/presets/tessara.preset",           ":/presets/quarvel_exposure.preset",
    ":/presets/quarvel_color.preset",     ":/presets/quarvel_detail.preset",
    ":/presets/quarvel_eyes.preset",      ":/presets/quarvel_skin.preset",
    ":/presets/quarvel_lifestyle.preset", ":/presets/outdoors.preset"};

// The portrait the engine tests also use.
const std::string kPhoto =
    (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() / "engines/data/astronaut-384.jpg")
        .string();

double meanDifference(const ImageBuffer &a, const ImageBuffer &b) {
  double sum = 0.0;
  std::size_t count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width * 3; ++x, ++count)
      sum += std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
  }
  return count ? sum / double(count) : 0.0;
}

TEST(BuiltinPresetCorrection, EveryShippedPresetCorrectsThePhoto) {
  initCorrectionResources();
  CorrectionLibraries libraries;
  libraries.load(VTL_PLUGIN_DIR);
  ASSERT_TRUE(libraries.engineFeature()) << "no engine in " << VTL_PLUGIN_DIR;

  ImageReadRequest request;
  request.wantFull8 = false;
  ImageReadResult photo;
  ASSERT_TRUE(readImageFile(kPhoto, request, photo)) << photo.error;

  EngineSession session(libraries);
  AnalysisRequest analysis;
  analysis.analysed = describeImage(photo.preview);
  analysis.preview = describeImage(photo.preview);
  analysis.engineOn = true;
  ASSERT_TRUE(session.analyze(analysis));
  LookRegistry looks(VTL_PLUGIN_DIR, std::string());

  int corrected = 0;
  for (const char *path : kBuiltinFiles) {
    if (!QFile::exists(QString::fromLatin1(path)))
      continue;
    const PresetFile file(QString::fromLatin1(path), 1, true);
    for (PresetGroup *group : file.groups()) {
      for (const QSharedPointer<Preset> &preset : group->presets()) {
        QVTLParams params(*preset->params());
        EngineView view;
        params.engineView(view);
        EngineParamStack stack(params.count());
        stack.assignFromView(view);

        ImageBuffer image = photo.preview.clone();
        ASSERT_TRUE(image.hasPixels());
        LayerRun run;
        run.libraries = &libraries;
        run.looks = &looks;
        run.session = &session;
        EXPECT_TRUE(applyParameterStack(describeImage(image), stack, run)) << preset->name().toStdString();
        EXPECT_GT(meanDifference(image, photo.preview), 0.5) << preset->name().toStdString();
        ++corrected;
      }
    }
    qDeleteAll(file.groups());
  }
  EXPECT_GE(corrected, 1);
}

} // namespace
