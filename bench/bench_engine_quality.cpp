// Quality harness of the automatic correction as a user gets it: reference photos, damaged copies, and
// the mean CIEDE2000 difference to the reference of the uncorrected copy, of the platform's correctFile
// with the built-in "Intelligent Auto" preset (noise step, engine, finishing), of ImageMagick's
// -auto-level -auto-gamma and, when installed, of RawTherapee's automatic exposure.
//
//   bench_engine_quality                 the tuning sets, each on its own: plasma
//                                        (plasma-workspace-wallpapers' photographs), mate (mate-backgrounds'
//                                        nature photos), skimage, lomiri (lomiri-wallpapers' photographs),
//                                        film (grainy film-like scans made from them), opencvdoc
//                                        (opencv-doc's example photographs), opencvfilm (film-like
//                                        scans made from those) and faceapi (the face-api package's demo
//                                        photos of people indoors, from scripts/face-api-fetch.sh
//                                        /tmp/faceapi), dlibfaces (libdlib's example photographs of
//                                        faces), dlibfilm (film-like scans made from them), objects
//                                        (opencv-doc's and matplotlib's photographs of things indoors and a
//                                        portrait) and objectsfilm (film-like scans made from those)
//   --set NAME                           this one of the sets above instead, or stills (libdlib's street
//                                        scenes seen from a car, opencv-doc's sweets on white, light box and
//                                        a frame of its campus video) or stillsfilm (film-like scans made from
//                                        those), once held out and now tuned on; repeatable
//   --held-out                           also the sets never tuned on: signs (opencv-doc's photographs of
//                                        street signs and shop fronts, a pot plant, a robin and a dog) and
//                                        signsfilm (film-like scans made from those)
//   --photos DIR                         every .jpg and .png of DIR as one more set
//   --no-peers                           leaves ImageMagick and RawTherapee out
//   --fresh-peers                        measures the peers again instead of taking their remembered
//                                        figures (kept by copy in the temporary folder)
//   --jobs N                             photos measured at once (3)
//   --size PIXELS                        another long side than 1024 (a quicker look)
//   --stages                             the difference each engine stage of the preset makes alone
//   --decisions                          what the preset decides from each copy's profile (no correcting)
//   --casts                              the cast estimates of the cast copies beside the casts laid on
//   --damage NAME                        only this damage ("none", "-0.75 EV", "warm cast", ...); repeatable
//   --keep FOLDER                        writes each copy and our correction of it there (NAME-before.png,
//                                        NAME-after.png; a damaged copy NAME-DAMAGE-...)
//   --residual                           where our difference to the reference lies, per photo and copy:
//                                        its share in the shadows, mid-tones and bright tones of the
//                                        reference and in what the copy clipped, and the mid-tones'
//                                        lightness left (our L* minus the reference's)
//   --oracle                             each cast copy reaches the correction with its true gains taken
//                                        back (the peers are left out of those rows): what the tone steps
//                                        do once the cast is gone, against the estimate's own error
//
// Every photo is scaled to at most 1024 pixels on the long side first. Prints for each set per damage
// (with the worst photo), the mean of the damaged rows and per photo, then the goals each row meets.

#include <QCoreApplication>
#include <QSharedPointer>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/quality/castreport.h"
#include "bench/quality/damages.h"
#include "bench/quality/decisionreport.h"
#include "bench/quality/peercache.h"
#include "bench/quality/peerruns.h"
#include "bench/quality/photosets.h"
#include "bench/quality/qualitypicture.h"
#include "bench/quality/residual.h"
#include "bench/support/benchsupport.h"
#include "engines/api/vtlcoreparam.h"
#include "engines/correction/castback.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "engines/correction/toneplan.h"
#include "model/qvtlparams.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/ivtlplatform.h"
#include "platform/params/exportoptions.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"

// The resource bundle's initialiser cannot be named inside a namespace.
static void initPresets() {
  Q_INIT_RESOURCE(presets);
}

namespace {

namespace fs = std::filesystem;
using quality::allDamages;
using quality::Damage;
using quality::finishPeer;
using quality::finishPeer;
using quality::LabPicture;
using quality::meanDeltaE;
using quality::PeerCache;
using quality::Photo;
using quality::PhotoSet;
using quality::Picture;
using quality::readPng;
using quality::startPeer;
using quality::toLab;
using quality::writePng;

// The damages measured: all, or those --damage names.
std::vector<Damage> g_damages;

const std::vector<Damage> &damages() {
  return g_damages.empty() ? allDamages() : g_damages;
}

enum Column { Uncorrected, Ours, ImageMagick, RawTherapee, ColumnCount };
const char *const kColumnNames[ColumnCount] = {"uncorrected", "ours", "imagemagick", "rawtherapee"};

// The long side the photos are scaled to (at most); --size changes it for quicker looks.
int g_longSide = 1024;
// Where --keep puts each good photo and our correction of it, to look at; empty: nowhere.
std::string g_keepFolder;
bool g_residual = false;
// --oracle: each cast copy reaches the correction with its true gains taken back (the uncorrected column
// stays the cast copy's), so that what the tone steps leave is told apart from the estimate's error.
bool g_oracle = false;

// The reference: the photo as 8-bit sRGB, at most g_longSide pixels on the long side.
bool loadReference(const Photo &photo, const std::string &dir, Picture *out) {
  const std::string png = dir + "/reference.png";
  const std::string size = std::to_string(g_longSide) + "x" + std::to_string(g_longSide) + ">";
  if (!benchsupport::runProgram(
          {benchsupport::kImageMagick, photo.path, "-resize", size, "-strip", "PNG24:" + png}, true) ||
      !readPng(png, out)) {
    return false;
  }
  if (photo.film) {
    unsigned seed = 2166136261u;
    for (char c : photo.name) {
      seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    *out = quality::filmCopy(*out, seed);
  }
  return true;
}

// The "Intelligent Auto" preset of the built-in files, as the host edition reads it.
QSharedPointer<Preset> intelligentAuto() {
  initPresets();
  const PresetFile file(QStringLiteral(":/presets/tessara.preset"), 1, false);
  QSharedPointer<Preset> found;
  for (PresetGroup *group : file.groups()) {
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      if (!found && preset->name(QStringLiteral("en")) == QStringLiteral("Intelligent Auto")) {
        found = preset;
      }
    }
  }
  qDeleteAll(file.groups());
  return found;
}

// One worker's own platform object, parameters and folder.
struct Worker {
  IVTLPlatform *platform = nullptr;
  QVTLParams params;
  std::string dir;

  Picture correct(const Picture &in) {
    Picture out;
    const std::string input = dir + "/in.png";
    const std::string output = dir + "/ours.png";
    std::remove(output.c_str());
    if (!writePng(input, in)) {
      return out;
    }
    EngineView view;
    params.engineView(view);
    ExportOptions options;
    const CropFrame whole{false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
    if (platform->correctFile(input.c_str(), output.c_str(), &view, 1, &options, &whole, true, "bench",
                              nullptr, nullptr, 0, 0, nullptr, nullptr) == 0) {
      readPng(output, &out);
    }
    return out;
  }
};

// result[photo][damage][column]: the mean over the damage's variants, or -1 when not measured.
using Results = std::vector<std::vector<std::array<double, ColumnCount>>>;

struct PeerSetup {
  bool imageMagick = false;
  bool rawTherapee = false;
  const PeerCache *cache = nullptr;
};

void measurePhoto(Worker &worker, const Picture &reference, const std::string &name, const PeerSetup &peers,
                  std::vector<std::array<double, ColumnCount>> *row) {
  const LabPicture lab = toLab(reference);
  row->assign(damages().size(), {-1.0, -1.0, -1.0, -1.0});
  const char *const tools[ColumnCount] = {nullptr, nullptr, "imagemagick", "rawtherapee"};
  const bool wanted[ColumnCount] = {false, false, peers.imageMagick, peers.rawTherapee};
  for (std::size_t d = 0; d < damages().size(); ++d) {
    std::array<double, ColumnCount> sum{0.0, 0.0, 0.0, 0.0};
    std::array<int, ColumnCount> count{0, 0, 0, 0};
    auto add = [&](int column, double value) {
      if (value >= 0.0) {
        sum[column] += value;
        ++count[column];
      }
    };
    const Damage &damage = damages()[d];
    for (std::size_t v = 0; v < damage.variants.size(); ++v) {
      const Picture copy = damage.variants[v](reference);
      add(Uncorrected, meanDeltaE(lab, copy));
      const bool oracle = g_oracle && v < damage.castGains.size();
      // correct() writes the copy that the peers read, so they start after it.
      const Picture ours = worker.correct(oracle ? quality::castTakenBack(copy, damage.castGains[v]) : copy);
      if (!g_keepFolder.empty()) {
        // The good photo's files keep their plain names; a damaged copy's carry the damage.
        std::string tag;
        if (std::string(damage.name) != "none") {
          for (const char *c = damage.name; *c != '\0'; ++c) {
            tag += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
          }
          tag = "-" + tag + (damage.variants.size() > 1 ? std::to_string(v + 1) : std::string());
        }
        writePng(g_keepFolder + "/" + name + tag + "-before.png", copy);
        writePng(g_keepFolder + "/" + name + tag + "-after.png", ours);
      }
      pid_t started[ColumnCount] = {-1, -1, -1, -1};
      std::string keys[ColumnCount];
      for (int c : {ImageMagick, RawTherapee}) {
        double known = 0.0;
        if (!wanted[c] || oracle) {
          continue;
        }
        keys[c] = PeerCache::key(tools[c], copy);
        if (peers.cache->find(keys[c], &known)) {
          add(c, known);
        } else {
          started[c] = startPeer(worker.dir, tools[c]);
        }
      }
      add(Ours, meanDeltaE(lab, ours));
      if (g_residual) {
        quality::printResidual(name, damages()[d].name, lab, copy, ours);
      }
      for (int c : {ImageMagick, RawTherapee}) {
        Picture out;
        if (started[c] > 0 && finishPeer(started[c], worker.dir, tools[c], &out)) {
          const double e = meanDeltaE(lab, out);
          if (e >= 0.0) {
            peers.cache->store(keys[c], e);
          }
          add(c, e);
        }
      }
    }
    for (int c = 0; c < ColumnCount; ++c) {
      (*row)[d][c] = count[c] == static_cast<int>(damages()[d].variants.size()) ? sum[c] / count[c] : -1.0;
    }
  }
}

void printTables(const std::vector<Photo> &photos, const std::vector<bool> &measured,
                 const Results &results) {
  const std::size_t damageCount = damages().size();
  std::printf("%-14s", "mean dE00");
  for (const char *c : kColumnNames) {
    std::printf(" %12s", c);
  }
  std::printf("   worst photo (ours)\n");
  std::vector<std::array<double, ColumnCount>> means(damageCount);
  for (std::size_t d = 0; d < damageCount; ++d) {
    std::printf("%-14s", damages()[d].name);
    double worst = -1.0;
    std::string worstName;
    for (int c = 0; c < ColumnCount; ++c) {
      double sum = 0.0;
      int n = 0;
      for (std::size_t p = 0; p < photos.size(); ++p) {
        if (measured[p] && results[p][d][c] >= 0.0) {
          sum += results[p][d][c];
          ++n;
          if (c == Ours && results[p][d][c] > worst) {
            worst = results[p][d][c];
            worstName = photos[p].name;
          }
        }
      }
      means[d][c] = n > 0 ? sum / n : -1.0;
      if (n > 0) {
        std::printf(" %12.2f", means[d][c]);
      } else {
        std::printf(" %12s", "-");
      }
    }
    if (worst >= 0.0) {
      std::printf("   %.2f %s", worst, worstName.c_str());
    }
    std::printf("\n");
  }
  // The mean of the damaged rows, per column.
  std::array<double, ColumnCount> damaged{};
  std::printf("%-14s", "damaged");
  for (int c = 0; c < ColumnCount; ++c) {
    double sum = 0.0;
    int rows = 0;
    bool complete = true;
    for (std::size_t d = 0; d < damageCount; ++d) {
      if (std::string(damages()[d].name) != "none") {
        sum += means[d][c];
        ++rows;
        complete = complete && means[d][c] >= 0.0;
      }
    }
    complete = complete && rows > 0;
    damaged[c] = complete ? sum / rows : -1.0;
    if (complete) {
      std::printf(" %12.2f", damaged[c]);
    } else {
      std::printf(" %12s", "-");
    }
  }
  std::printf("\n");

  // Per photo, ours and then the uncorrected copy; a star marks a copy that ours made worse.
  for (int column : {Ours, Uncorrected}) {
    std::printf("\n%-14s", column == Ours ? "ours per photo" : "uncorrected");
    for (std::size_t d = 0; d < damageCount; ++d) {
      std::printf(" %9.9s", damages()[d].name);
    }
    std::printf("\n");
    for (std::size_t p = 0; p < photos.size(); ++p) {
      if (!measured[p]) {
        continue;
      }
      std::printf("%-14.14s", photos[p].name.c_str());
      for (std::size_t d = 0; d < damageCount; ++d) {
        const bool worse = column == Ours && std::string(damages()[d].name) != "none" &&
                           results[p][d][Ours] > results[p][d][Uncorrected];
        std::printf(" %8.2f%s", results[p][d][column], worse ? "*" : " ");
      }
      std::printf("\n");
    }
  }

  // The goals: a good photo stays nearly as it was (mean below 1, none above 3); each damage is at
  // least halved (noise: reduced) and beaten below both peers; the damaged rows together come back to
  // under 0.45 of the uncorrected difference.
  std::printf("\ngoals:");
  for (std::size_t d = 0; d < damageCount; ++d) {
    const std::string name = damages()[d].name;
    const auto &m = means[d];
    bool met = true;
    if (name == "none") {
      double worst = 0.0;
      for (std::size_t p = 0; p < photos.size(); ++p) {
        if (measured[p]) {
          worst = std::max(worst, results[p][d][Ours]);
        }
      }
      met = m[Ours] < 1.0 && worst < 3.0;
    } else {
      met = name == "noise 8" ? m[Ours] < m[Uncorrected] : m[Ours] <= 0.5 * m[Uncorrected];
      for (int c : {ImageMagick, RawTherapee}) {
        if (m[c] >= 0.0 && m[Ours] >= m[c]) {
          met = false;
        }
      }
    }
    std::printf(" %s %s;", damages()[d].name, met ? "met" : "MISSED");
  }
  if (damaged[Ours] >= 0.0) {
    std::printf(" damaged %s;", damaged[Ours] < 0.45 * damaged[Uncorrected] ? "met" : "MISSED");
  }
  std::printf("\n");
}

int runTable(const PhotoSet &set, bool peers, bool freshPeers, int jobs) {
  const std::vector<Photo> &photos = set.photos;
  const QSharedPointer<Preset> preset = intelligentAuto();
  if (!preset || preset->params() == nullptr) {
    std::fprintf(stderr, "the built-in preset \"Intelligent Auto\" could not be read\n");
    return 1;
  }
  if (!benchsupport::haveProgram(benchsupport::kImageMagick)) {
    std::fprintf(stderr, "ImageMagick's convert is needed (scripts/install-bench-deps.sh)\n");
    return 1;
  }
  const PeerCache cache(fs::temp_directory_path() / "vtl-quality-peers", freshPeers);
  PeerSetup setup;
  setup.imageMagick = peers;
  setup.rawTherapee = peers && benchsupport::haveProgram("rawtherapee-cli");
  setup.cache = &cache;
  const fs::path privateFolder = benchsupport::makePrivateFolder("vtl-quality");
  if (privateFolder.empty()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  // VTL_QUALITY_PLUGINS names another folder of correction libraries (another build's, measured beside
  // this one while this build is rebuilt).
  const char *const otherPlugins = std::getenv("VTL_QUALITY_PLUGINS");
  const char *const pluginDir = otherPlugins != nullptr && *otherPlugins != 0 ? otherPlugins : VTL_PLUGIN_DIR;
  // Few workers: the machine is shared, and each correction runs threads of its own.
  const int workerCount = std::max(1, std::min<int>(jobs, static_cast<int>(photos.size())));
  std::vector<Worker> workers(static_cast<std::size_t>(workerCount));
  for (int i = 0; i < workerCount; ++i) {
    Worker &w = workers[i];
    w.dir = (privateFolder / ("w" + std::to_string(i))).string();
    fs::create_directories(w.dir);
    w.params = *preset->params();
    w.platform = VTLPlatform_Create("bench", pluginDir, w.dir.c_str(), "/nonexistent", false, false);
    if (w.platform == nullptr) {
      std::fprintf(stderr, "no correction libraries in %s\n", pluginDir);
      return 1;
    }
    FILE *profile = std::fopen((w.dir + "/auto.pp3").c_str(), "w");
    if (profile != nullptr) {
      std::fputs(benchsupport::kRawTherapeeAutoLevels, profile);
      std::fclose(profile);
    }
  }
  Results results(photos.size());
  std::vector<bool> measured(photos.size(), false);
  std::atomic<std::size_t> next{0};
  std::mutex report;
  std::vector<std::thread> threads;
  for (Worker &worker : workers) {
    threads.emplace_back([&]() {
      for (std::size_t p = next++; p < photos.size(); p = next++) {
        Picture reference;
        if (!loadReference(photos[p], worker.dir, &reference)) {
          const std::lock_guard<std::mutex> lock(report);
          std::fprintf(stderr, "skipping %s (%s)\n", photos[p].name.c_str(), photos[p].path.c_str());
          continue;
        }
        // A film-like copy keeps files and residual lines of its own beside the photo's.
        measurePhoto(worker, reference, (photos[p].film ? "film-" : "") + photos[p].name, setup, &results[p]);
        const std::lock_guard<std::mutex> lock(report);
        measured[p] = true;
        std::fprintf(stderr, "measured %s\n", photos[p].name.c_str());
      }
    });
  }
  for (std::thread &t : threads) {
    t.join();
  }
  for (Worker &w : workers) {
    w.platform->release();
  }
  benchsupport::removeFolder(privateFolder);
  if (std::find(measured.begin(), measured.end(), true) == measured.end()) {
    std::fprintf(stderr, "no photo could be read (scripts/install-bench-deps.sh)\n");
    return 1;
  }
  std::printf("\n== %s: %zu photos%s\n", set.name.c_str(), photos.size(), set.heldOut ? ", held out" : "");
  printTables(photos, measured, results);
  std::fflush(stdout);
  return 0;
}

// The difference each engine stage of the preset's block makes alone, on the engine directly.
int printStages(const std::vector<Photo> &photos) {
  const QSharedPointer<Preset> preset = intelligentAuto();
  if (!preset || preset->params() == nullptr) {
    std::fprintf(stderr, "the built-in preset \"Intelligent Auto\" could not be read\n");
    return 1;
  }
  EngineParamRecord record;
  record.assignFrom(preset->params()->block(0));
  const VTLCOREPARAM full = makeCoreParams(record);
  struct Stage {
    const char *name;
    std::function<void(VTLCOREPARAM &)> keep;
  };
  const Stage stages[] = {
      {"preset", [&](VTLCOREPARAM &p) { p = full; }},
      {"exposure",
       [&](VTLCOREPARAM &p) {
         p.bUseAutomaticStrengthSelection = full.bUseAutomaticStrengthSelection;
         p.iStrength = full.iStrength;
         p.bUseFAE = full.bUseFAE;
         p.iBlackEnhancement = full.iBlackEnhancement;
       }},
      {"contrast", [&](VTLCOREPARAM &p) { p.bContrast = full.bContrast; }},
      {"dynrange", [&](VTLCOREPARAM &p) { p.bDynamicRange = full.bDynamicRange; }},
      {"sharpen", [&](VTLCOREPARAM &p) { p.bSharpen = full.bSharpen; }},
      {"tint", [&](VTLCOREPARAM &p) { p.bAbnormalTintRemoval = full.bAbnormalTintRemoval; }},
  };
  const fs::path privateFolder = benchsupport::makePrivateFolder("vtl-stages");
  vtlengine::CorrectionEngine engine;
  std::printf("%-14s %-14s %6s", "photo", "damage", "unc");
  for (const Stage &s : stages) {
    std::printf(" %9s", s.name);
  }
  std::printf("   strength  ev  black  cast(log red/green, log blue/green) confidence\n");
  for (const Photo &photo : photos) {
    Picture reference;
    if (!loadReference(photo, privateFolder.string(), &reference)) {
      continue;
    }
    const LabPicture lab = toLab(reference);
    for (const Damage &d : damages()) {
      if (std::string(d.name) == "noise 8") {
        continue;
      }
      for (std::size_t v = 0; v < d.variants.size(); ++v) {
        const Picture copy = d.variants[v](reference);
        std::printf("%-14.14s %-12s%2s %6.2f", photo.name.c_str(), d.name,
                    d.variants.size() > 1 ? std::to_string(v + 1).c_str() : "", meanDeltaE(lab, copy));
        for (const Stage &s : stages) {
          VTLCOREPARAM p = full;
          // Everything of the preset off but the stage's own fields.
          p.bAbnormalTintRemoval = 0;
          p.iBlackEnhancement = 0;
          p.bUseAutomaticStrengthSelection = 0;
          p.iStrength = 0;
          p.bUseFAE = 0;
          p.bContrast = 0;
          p.bSharpen = 0;
          p.bDynamicRange = 0;
          p.bVibrancy = 0;
          p.bDCF = 0;
          s.keep(p);
          Picture out = copy;
          vtlengine::ImageView view;
          vtlengine::makeImageView(out.rgb.data(), out.width, out.height, out.width * 3,
                                   vtlengine::FormatRgb8, &view);
          vtlengine::EngineProfile *profile = engine.analyse(&view);
          engine.apply(view, *profile, reinterpret_cast<std::uint8_t *>(&p));
          delete profile;
          std::printf(" %9.2f", meanDeltaE(lab, out));
        }
        // What the preset's block decides from the copy's profile.
        Picture analysed = copy;
        vtlengine::ImageView view;
        vtlengine::makeImageView(analysed.rgb.data(), analysed.width, analysed.height, analysed.width * 3,
                                 vtlengine::FormatRgb8, &view);
        vtlengine::EngineProfile *profile = engine.analyse(&view);
        VTLCOREPARAM block = full;
        const vtlengine::CoreSettings settings =
            vtlengine::readCoreSettings(reinterpret_cast<std::uint8_t *>(&block));
        const vtlengine::TonePlan tone =
            vtlengine::planTone(vtlengine::statsAfterCastRemoval(*profile, settings), settings);
        const vtlengine::CastEstimate castEstimate = vtlengine::estimateCast(profile->stats);
        std::printf("   %3d %5.2f %5.3f %6.3f %6.3f %4.2f\n", tone.strengthUsed, tone.exposureEv,
                    tone.blackPoint, std::log(castEstimate.illuminant[0] / castEstimate.illuminant[1]),
                    std::log(castEstimate.illuminant[2] / castEstimate.illuminant[1]),
                    castEstimate.confidence);
        delete profile;
      }
    }
  }
  benchsupport::removeFolder(privateFolder);
  return 0;
}

// What the preset's block decides from each copy's profile, without correcting.
int printDecisions(const std::vector<Photo> &photos) {
  const QSharedPointer<Preset> preset = intelligentAuto();
  if (!preset || preset->params() == nullptr) {
    std::fprintf(stderr, "the built-in preset \"Intelligent Auto\" could not be read\n");
    return 1;
  }
  EngineParamRecord record;
  record.assignFrom(preset->params()->block(0));
  VTLCOREPARAM block = makeCoreParams(record);
  return quality::printDecisionReport(photos, loadReference, damages(),
                                      vtlengine::readCoreSettings(reinterpret_cast<std::uint8_t *>(&block)));
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  bool peers = true;
  bool freshPeers = false;
  bool stages = false;
  bool decisions = false, casts = false;
  bool heldOut = false;
  int jobs = 3;
  std::vector<PhotoSet> sets;
  std::vector<std::string> setNames;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--no-peers") {
      peers = false;
    } else if (argument == "--fresh-peers") {
      freshPeers = true;
    } else if (argument == "--jobs" && i + 1 < argc) {
      jobs = std::clamp(std::atoi(argv[++i]), 1, 16);
    } else if (argument == "--size" && i + 1 < argc) {
      g_longSide = std::clamp(std::atoi(argv[++i]), 64, 4096);
    } else if (argument == "--stages") {
      stages = true;
    } else if (argument == "--decisions" || argument == "--casts") {
      (argument == "--casts" ? casts : decisions) = true;
    } else if (argument == "--damage" && i + 1 < argc) {
      const std::string name = argv[++i];
      const auto found = std::find_if(allDamages().begin(), allDamages().end(),
                                      [&](const Damage &d) { return name == d.name; });
      if (found == allDamages().end()) {
        std::fprintf(stderr, "no damage called \"%s\"\n", name.c_str());
        return 2;
      }
      g_damages.push_back(*found);
    } else if (argument == "--photos" && i + 1 < argc) {
      sets.push_back(quality::folderSet(argv[++i]));
    } else if (argument == "--set" && i + 1 < argc) {
      setNames.push_back(argv[++i]);
    } else if (argument == "--keep" && i + 1 < argc) {
      g_keepFolder = argv[++i];
    } else if (argument == "--residual") {
      g_residual = true;
    } else if (argument == "--oracle") {
      g_oracle = true;
    } else if (argument == "--held-out") {
      heldOut = true;
      setNames.insert(setNames.end(), {"signs", "signsfilm"});
    } else {
      std::fprintf(stderr,
                   "usage: %s [--set NAME]... [--held-out] [--photos FOLDER]... [--no-peers] [--fresh-peers] "
                   "[--jobs N] [--size PIXELS] [--stages] [--decisions] [--casts] [--damage NAME]... [--keep FOLDER] "
                   "[--residual] [--oracle]\n",
                   argv[0]);
      return 2;
    }
  }
  if (sets.empty() && setNames.empty()) {
    setNames = {"plasma",    "mate",     "skimage", "lomiri",     "film",  "opencvdoc",
                "opencvfilm", "faceapi", "dlibfaces", "dlibfilm", "objects", "objectsfilm"};
  }
  for (const std::string &name : setNames) {
    PhotoSet set;
    if (!quality::photoSet(name, &set)) {
      std::fprintf(stderr, "no photo set called \"%s\"\n", name.c_str());
      return 2;
    }
    // A held-out set is looked at only once, on purpose, with the other held-out sets.
    if (set.heldOut && !heldOut) {
      std::fprintf(stderr, "the set \"%s\" is held out: measure it with --held-out\n", name.c_str());
      return 2;
    }
    if (set.photos.empty()) {
      std::fprintf(stderr, "the photos of set \"%s\" are not installed (scripts/install-bench-deps.sh)\n",
                   name.c_str());
      continue;
    }
    sets.push_back(set);
  }
  int result = sets.empty() ? 1 : 0;
  for (const PhotoSet &set : sets) {
    if (set.photos.empty()) {
      std::fprintf(stderr, "no photos in %s\n", set.name.c_str());
      result = 1;
      continue;
    }
    result = std::max(result, casts       ? quality::printCastReport(set.photos, loadReference)
                              : decisions ? printDecisions(set.photos)
                              : stages    ? printStages(set.photos)
                                          : runTable(set, peers, freshPeers, jobs));
  }
  return result;
}
