#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QMap>

#include "model/qvtlparams.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginefacerecord.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/engineview.h"
#include "platform/io/imagereader.h"
#include "platform/looks/lookregistry.h"
#include "platform/pipeline/correctionpipeline.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"
#include "tests/resources/shippedpresets.h"

static void initCorrectionResources() {
  Q_INIT_RESOURCE(presets);
}

namespace {

// The portrait the engine tests also use.
const std::string kPhoto =
    (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() / "engines/data/astronaut-384.jpg")
        .string();

// Simple measures of a blue-first 8-bit picture, computed here independently of the engine.
struct Measures {
  double luma = 0;   // mean Rec. 601 luma
  double spread = 0; // standard deviation of the luma
  double chroma = 0; // mean max - min of the three samples
  double warmth = 0; // mean red - blue
  double detail = 0; // mean absolute Laplacian of the luma
};

Measures measure(const ImageBuffer &image) {
  const int w = image.width;
  const int h = image.height;
  std::vector<double> luma(static_cast<std::size_t>(w) * h);
  Measures m;
  double squares = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t *p = image.row(y) + x * 3;
      const double b = p[0], g = p[1], r = p[2];
      const double l = 0.299 * r + 0.587 * g + 0.114 * b;
      luma[static_cast<std::size_t>(y) * w + x] = l;
      m.luma += l;
      squares += l * l;
      m.chroma += std::max({r, g, b}) - std::min({r, g, b});
      m.warmth += r - b;
    }
  }
  const double n = double(w) * h;
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      const auto at = [&](int dx, int dy) { return luma[static_cast<std::size_t>(y + dy) * w + x + dx]; };
      m.detail += std::fabs(4 * at(0, 0) - at(-1, 0) - at(1, 0) - at(0, -1) - at(0, 1));
    }
  }
  m.luma /= n;
  m.spread = std::sqrt(std::max(0.0, squares / n - m.luma * m.luma));
  m.chroma /= n;
  m.warmth /= n;
  m.detail /= double(w - 2) * (h - 2);
  return m;
}

double meanDifference(const ImageBuffer &a, const ImageBuffer &b) {
  double sum = 0.0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width * 3; ++x)
      sum += std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
  }
  return sum / (double(a.height) * a.width * 3);
}

// Hands the loaded libraries to a layer run, whichever of its two forms the pipeline offers: a method
// that takes the libraries over, or a pointer to them.
template <typename Run>
auto useLibraries(Run &run, const CorrectionLibraries &libraries, int)
    -> decltype(run.useLibraries(libraries)) {
  return run.useLibraries(libraries);
}
template <typename Run> void useLibraries(Run &run, const CorrectionLibraries &libraries, long) {
  run.libraries = &libraries;
}

class BuiltinPresetCorrection : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    initCorrectionResources();
    s_libraries = new CorrectionLibraries;
    s_libraries->load(VTL_PLUGIN_DIR);
    // As a platform object does when it is set up.
    s_looks = new LookRegistry(VTL_PLUGIN_DIR, std::string());
    s_looks->scanLookFolders(true);
  }
  static void TearDownTestSuite() {
    delete s_looks;
    delete s_libraries;
  }

  void SetUp() override {
    ASSERT_TRUE(s_libraries->engineFeature()) << "no engine in " << VTL_PLUGIN_DIR;
    ImageReadRequest request;
    request.wantFull8 = false;
    ImageReadResult photo;
    ASSERT_TRUE(readImageFile(kPhoto, request, photo)) << photo.error;
    m_photo = std::move(photo.preview);
    // The same scene about one stop under: a photo the exposure presets are meant for.
    m_dark = m_photo.clone();
    for (int y = 0; y < m_dark.height; ++y) {
      for (int x = 0; x < m_dark.width * 3; ++x)
        m_dark.row(y)[x] = static_cast<std::uint8_t>(m_dark.row(y)[x] * 45 / 100);
    }
  }

  // The photo as the engine corrects it with the parameters: analysed, then the whole stack applied.
  // `faces`, when given, receives the faces the analysis found.
  static bool correct(const ImageBuffer &source, const QVTLParams &parameters, ImageBuffer &result,
                      std::vector<EngineFaceRecord> *faces = nullptr) {
    result = source.clone();
    EngineSession session(*s_libraries);
    AnalysisRequest analysis;
    analysis.analysed = describeImage(result);
    analysis.preview = analysis.analysed;
    analysis.engineOn = true;
    if (!session.analyze(analysis))
      return false;
    if (faces)
      *faces = session.faeFaces();
    QVTLParams params(parameters);
    EngineView view;
    params.engineView(view);
    EngineParamStack stack(params.count());
    stack.assignFromView(view);
    LayerRun run;
    useLibraries(run, *s_libraries, 0);
    run.looks = s_looks;
    run.session = &session;
    return applyParameterStack(describeImage(result), stack, run);
  }

  static QMap<QString, QSharedPointer<Preset>> shippedPresets() {
    QMap<QString, QSharedPointer<Preset>> presets;
    for (const QString &path : shippedPresetFiles()) {
      const PresetFile file(path, 1, true);
      for (PresetGroup *group : file.groups()) {
        for (const QSharedPointer<Preset> &preset : group->presets())
          presets.insert(preset->name(QStringLiteral("en")), preset);
      }
      qDeleteAll(file.groups());
    }
    return presets;
  }

  static CorrectionLibraries *s_libraries;
  static LookRegistry *s_looks;
  ImageBuffer m_photo;
  ImageBuffer m_dark;
};
CorrectionLibraries *BuiltinPresetCorrection::s_libraries = nullptr;
LookRegistry *BuiltinPresetCorrection::s_looks = nullptr;

// A good photo may rightly come back as it is (the face presets work on the faces, which this path
// leaves out); one a stop under is work for every preset.
TEST_F(BuiltinPresetCorrection, EveryShippedPresetCorrectsAnUnderexposedPhoto) {
  const auto presets = shippedPresets();
  ASSERT_FALSE(presets.isEmpty());
  for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
    ImageBuffer corrected;
    EXPECT_TRUE(correct(m_dark, *it.value()->params(), corrected)) << it.key().toStdString();
    EXPECT_GT(meanDifference(corrected, m_dark), 0.5) << it.key().toStdString();
  }
}

TEST_F(BuiltinPresetCorrection, EachPresetDoesWhatItsNameSaysComparedWithTheAutomaticCorrection) {
  using Check = std::function<void(const Measures &preset, const Measures &automatic)>;
  const struct {
    const char *name;
    bool darkPhoto;
    Check check;
  } cases[] = {
      {"Brighter", false, [](const Measures &p, const Measures &a) { EXPECT_GT(p.luma, a.luma + 8); }},
      {"Darker", false, [](const Measures &p, const Measures &a) { EXPECT_LT(p.luma, a.luma - 8); }},
      {"Rescue Dark Photo", true,
       [](const Measures &p, const Measures &a) { EXPECT_GT(p.luma, a.luma + 10); }},
      {"Vivid", false, [](const Measures &p, const Measures &a) { EXPECT_GT(p.chroma, a.chroma + 5); }},
      {"Warm", false, [](const Measures &p, const Measures &a) { EXPECT_GT(p.warmth, a.warmth + 4); }},
      {"Cool", false, [](const Measures &p, const Measures &a) { EXPECT_LT(p.warmth, a.warmth - 4); }},
      {"Muted", false, [](const Measures &p, const Measures &a) { EXPECT_LT(p.chroma, a.chroma - 10); }},
      {"Black & White", false, [](const Measures &p, const Measures &) { EXPECT_LT(p.chroma, 1.0); }},
      {"Crisp", false, [](const Measures &p, const Measures &a) { EXPECT_GT(p.detail, a.detail * 1.2); }},
      {"Soft", false, [](const Measures &p, const Measures &a) { EXPECT_LT(p.detail, a.detail * 0.9); }},
      {"Bright & Airy", false,
       [](const Measures &p, const Measures &a) {
         EXPECT_GT(p.luma, a.luma + 5);
         EXPECT_LT(p.spread, a.spread);
         EXPECT_GT(p.warmth, a.warmth);
       }},
      {"Moody", false,
       [](const Measures &p, const Measures &a) {
         EXPECT_LT(p.luma, a.luma - 5);
         EXPECT_GT(p.spread, a.spread);
         EXPECT_LT(p.chroma, a.chroma - 5);
       }},
      {"Landscape", false,
       [](const Measures &p, const Measures &a) {
         EXPECT_GT(p.chroma, a.chroma + 3);
         EXPECT_GT(p.detail, a.detail);
       }},
      {"Golden Hour", false,
       [](const Measures &p, const Measures &a) {
         EXPECT_GT(p.warmth, a.warmth + 6);
         EXPECT_GT(p.chroma, a.chroma + 5);
       }},
  };

  const auto presets = shippedPresets();
  ImageBuffer automatic;
  ASSERT_TRUE(correct(m_photo, QVTLParams(), automatic));
  ImageBuffer automaticDark;
  ASSERT_TRUE(correct(m_dark, QVTLParams(), automaticDark));
  const Measures onPhoto = measure(automatic);
  const Measures onDark = measure(automaticDark);

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QSharedPointer<Preset> preset = presets.value(QString::fromUtf8(c.name));
    ASSERT_FALSE(preset.isNull());
    ImageBuffer corrected;
    ASSERT_TRUE(correct(c.darkPhoto ? m_dark : m_photo, *preset->params(), corrected));
    c.check(measure(corrected), c.darkPhoto ? onDark : onPhoto);
  }
}

// Mean hue distance, in degrees, of the skin-coloured pixels of the middle of a face box from the
// "light skin" patch of the colour checker chart. Skin is told by a common RGB rule for daylight
// (not the engine's own model), with saturated colours left out.
double faceSkinHueOffset(const ImageBuffer &image, const EngineFaceRecord &face) {
  const auto angle = [](double r, double g, double b) {
    return std::atan2(0.5 * r - 0.418688 * g - 0.081312 * b, -0.168736 * r - 0.331264 * g + 0.5 * b) * 180.0 /
           3.14159265358979;
  };
  const double natural = angle(194, 150, 130);
  double sum = 0.0;
  int count = 0;
  const int x0 = face.face[0] + face.face[2] / 5, x1 = face.face[0] + face.face[2] * 4 / 5;
  const int y0 = face.face[1] + face.face[3] / 5, y1 = face.face[1] + face.face[3] * 4 / 5;
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
      const std::uint8_t *p = image.row(y) + x * 3;
      const double b = p[0], g = p[1], r = p[2];
      const double spread = std::max({r, g, b}) - std::min({r, g, b});
      if (r > 95 && g > 40 && b > 20 && spread > 15 && spread < 100 && r - g > 15 && r > b) {
        sum += std::fabs(std::remainder(angle(r, g, b) - natural, 360.0));
        ++count;
      }
    }
  }
  return count > 0 ? sum / count : 0.0;
}

TEST_F(BuiltinPresetCorrection, NaturalSkinToneBringsARuddyFaceTowardsANaturalSkinHue) {
  ImageBuffer automatic;
  std::vector<EngineFaceRecord> faces;
  ASSERT_TRUE(correct(m_photo, QVTLParams(), automatic, &faces));
  ASSERT_EQ(faces.size(), 1u);
  const EngineFaceRecord face = faces.front();

  // The same portrait with a ruddy, magenta-tinged face: green held back inside the face box only.
  ImageBuffer ruddy = m_photo.clone();
  for (int y = std::max(0, face.face[1]); y < std::min(ruddy.height, face.face[1] + face.face[3]); ++y) {
    for (int x = std::max(0, face.face[0]); x < std::min(ruddy.width, face.face[0] + face.face[2]); ++x) {
      std::uint8_t *green = ruddy.row(y) + x * 3 + 1;
      *green = static_cast<std::uint8_t>(*green * 90 / 100);
    }
  }
  ASSERT_TRUE(correct(ruddy, QVTLParams(), automatic));
  const QSharedPointer<Preset> preset = shippedPresets().value(QStringLiteral("Natural Skin Tone"));
  ASSERT_FALSE(preset.isNull());
  ImageBuffer natural;
  ASSERT_TRUE(correct(ruddy, *preset->params(), natural));

  const double before = faceSkinHueOffset(automatic, face);
  const double after = faceSkinHueOffset(natural, face);
  EXPECT_LT(after, before * 0.6) << before;
}

} // namespace
