/*
 * Builds the built-in vignette and gradient presets, applies one by its caption and finds the one
 * that a set of parameters corresponds to. A table row holds mask geometry and a function that
 * sets two layers; fillFromSpec() turns it into layers 1 and 2 and takes layer 0 over from the
 * target. Recognition runs the same fill on scratch parameters and compares the result, so a
 * changed row or mask formula also changes which existing settings are recognised.
 */
#include "presets/gradfilterpresets.h"

#include <cmath>

#include <QCoreApplication>

#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramoperations.h"

namespace {

// The finishing adjustments by their switch and value fields.
struct FinishControl {
  bool VTLParams::*on;
  int VTLParams::*value;
};

const FinishControl kTemp{&VTLParams::bFinishTemp, &VTLParams::iFinishTemp};
const FinishControl kExposure{&VTLParams::bFinishExposure, &VTLParams::iFinishExposure};
const FinishControl kBlacks{&VTLParams::bFinishBlacks, &VTLParams::iFinishBlacks};
const FinishControl kShadows{&VTLParams::bFinishShadows, &VTLParams::iFinishShadows};
const FinishControl kHighlights{&VTLParams::bFinishHighlights, &VTLParams::iFinishHighlights};
const FinishControl kWhites{&VTLParams::bFinishWhites, &VTLParams::iFinishWhites};
const FinishControl kSaturation{&VTLParams::bFinishSaturation, &VTLParams::iFinishSaturation};
const FinishControl kVibrancy{&VTLParams::bFinishVibrancy, &VTLParams::iFinishVibrancy};
const FinishControl kContrast{&VTLParams::bFinishContrast, &VTLParams::iFinishContrast};

void on(VTLParams &p, const FinishControl &control, int value) {
  p.*control.on = true;
  p.*control.value = value;
}

// Still stores a value: off(l2, kHighlights, -75) leaves bFinishHighlights false and
// iFinishHighlights at -75.
void off(VTLParams &p, const FinishControl &control, int value = 0) {
  p.*control.on = false;
  p.*control.value = value;
}

// An empty text gives the all-zero key.
LutKey look(const char *hex) {
  return guidFromHex(hex);
}

const char *const kSkyBlue = "9b898c586addc5d7f27a03b2790523f4";

struct EntrySpec {
  const char *caption;
  bool radial;
  int aspect;
  int size;
  int feather;
  // Runs on layers that have already been reset and masked, so a row names just the fields it
  // wants to set.
  void (*values)(VTLParams &layer1, VTLParams &layer2);
};

// QT_TRANSLATE_NOOP merely marks the captions for translation; they are translated when the list
// is made. In radial rows layer 2 has the inverted mask, so a vignette that sets l2 and one that
// sets l1 act on opposite sides of the same shape.
const EntrySpec kEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "Heavy Portrait Vignette"), true, 0, 165, 80,
     [](VTLParams &, VTLParams &l2) {
       on(l2, kExposure, -50);
       on(l2, kContrast, -50);
       on(l2, kHighlights, 25);
       on(l2, kShadows, -50);
       on(l2, kSaturation, -40);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Light Portrait Vignette"), true, 0, 165, 80,
     [](VTLParams &, VTLParams &l2) {
       on(l2, kExposure, -25);
       on(l2, kContrast, -25);
       on(l2, kHighlights, 15);
       on(l2, kShadows, 0);
       on(l2, kWhites, 0);
       on(l2, kSaturation, -20);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Brighten Edges Vignette"), true, -25, 160, 75,
     [](VTLParams &, VTLParams &l2) {
       on(l2, kExposure, 30);
       on(l2, kContrast, -40);
       on(l2, kHighlights, 70);
       on(l2, kShadows, -60);
       on(l2, kWhites, 70);
       on(l2, kBlacks, -30);
       on(l2, kVibrancy, -30);
       on(l2, kSaturation, -25);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Edge Depth Vignette"), true, -30, 190, 70,
     [](VTLParams &, VTLParams &l2) {
       on(l2, kExposure, -100);
       on(l2, kContrast, 100);
       off(l2, kHighlights, -75);
       on(l2, kShadows, 50);
       on(l2, kWhites, -40);
       off(l2, kBlacks);
       on(l2, kVibrancy, -100);
       on(l2, kSaturation, -20);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Center Boost Vignette"), true, 0, 140, 60,
     [](VTLParams &l1, VTLParams &) {
       off(l1, kExposure);
       on(l1, kContrast, 30);
       on(l1, kHighlights, -15);
       off(l1, kShadows);
       on(l1, kWhites, 70);
       off(l1, kBlacks);
       on(l1, kVibrancy, 50);
       on(l1, kSaturation, 25);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Reset Vignette"), true, 0, 150, 30,
     [](VTLParams &l1, VTLParams &) {
       for (const FinishControl &control :
            {kExposure, kContrast, kHighlights, kShadows, kWhites, kBlacks, kVibrancy, kSaturation})
         off(l1, control);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Blue Sky Field Gradient"), false, 0, 100, 75,
     [](VTLParams &l1, VTLParams &l2) {
       on(l1, kExposure, -15);
       on(l1, kContrast, 20);
       on(l1, kHighlights, -20);
       on(l1, kWhites, 20);
       on(l1, kVibrancy, -25);
       // fillFromSpec() turns on bGroupFinishing but not bGroupColor, so a row that uses a lookup
       // table sets this itself.
       l1.bGroupColor = true;
       l1.bBuiltinInLutSky = true;
       l1.iBuiltinInLutSky = 51;
       l1.guidBuiltinInlutSky = look(kSkyBlue);
       on(l2, kExposure, -5);
       on(l2, kHighlights, -10);
       on(l2, kVibrancy, 20);
       l2.bGroupColor = true;
       l2.bBuiltinInLutFoliage = true;
       l2.iBuiltinInLutFoliageGreen = 100;
       l2.guidBuiltinInlutFoliageGreen = look("acbcb87325e4eeab427daab1ddb6bda3");
       l2.guidBuiltinInlutFoliageBrown = look("");
     }},
    {QT_TRANSLATE_NOOP("QObject", "Desert Landscape Gradient"), false, 0, 100, 100,
     [](VTLParams &l1, VTLParams &l2) {
       on(l1, kExposure, -10);
       l1.bGroupColor = true;
       l1.bBuiltinInLutSky = true;
       l1.iBuiltinInLutSky = 50;
       l1.guidBuiltinInlutSky = look("1e4b9d7a94e52ea08ee4114e99cd5b2f");
       off(l2, kExposure);
       on(l2, kContrast, 30);
       on(l2, kVibrancy, -25);
       on(l2, kSaturation, 5);
       l2.bGroupColor = true;
       l2.bBuiltinInLutFoliage = true;
       l2.iBuiltinInLutFoliageGreen = 0;
       l2.iBuiltinInLutFoliageBrown = 40;
       l2.guidBuiltinInlutFoliageGreen = look("");
       l2.guidBuiltinInlutFoliageBrown = look("c38430dc8256b608db843e07b649dd98");
     }},
    {QT_TRANSLATE_NOOP("QObject", "Amber Field Gradient"), false, 0, 200, 50,
     [](VTLParams &l1, VTLParams &l2) {
       on(l1, kExposure, -30);
       on(l1, kContrast, 35);
       on(l1, kHighlights, -50);
       off(l1, kShadows, -100);
       on(l1, kWhites, -25);
       off(l1, kBlacks, 100);
       on(l1, kVibrancy, 50);
       on(l1, kSaturation, 25);
       l1.bGroupColor = true;
       l1.bBuiltinInLutSky = true;
       l1.iBuiltinInLutSky = 60;
       l1.guidBuiltinInlutSky = look(kSkyBlue);
       on(l2, kContrast, 25);
       on(l2, kHighlights, 10);
       on(l2, kSaturation, -15);
       l2.bBuiltinInLutSky = false;
       l2.iBuiltinInLutSky = 0;
       l2.guidBuiltinInlutSky = look("");
       l2.bGroupColor = true;
       l2.bBuiltinInLutFoliage = true;
       l2.iBuiltinInLutFoliageGreen = 30;
       l2.iBuiltinInLutFoliageBrown = 60;
       l2.guidBuiltinInlutFoliageGreen = look("a150dd7b4dd12da3fa540df95dde938f");
       l2.guidBuiltinInlutFoliageBrown = look("a5dc5b180d3e730407cdf780dd7e3a8c");
     }},
    {QT_TRANSLATE_NOOP("QObject", "Waterfront Gradient"), false, 0, 100, 80,
     [](VTLParams &l1, VTLParams &l2) {
       on(l1, kTemp, -20);
       on(l1, kExposure, -15);
       on(l1, kContrast, 25);
       off(l1, kHighlights);
       on(l1, kShadows, 30);
       on(l1, kWhites, 30);
       on(l1, kBlacks, -10);
       on(l2, kExposure, -5);
       off(l2, kContrast);
       on(l2, kHighlights, -30);
       on(l2, kWhites, 30);
       l2.bGroupColor = true;
       l2.bBuiltinInLutSky = true;
       l2.iBuiltinInLutSky = 75;
       l2.guidBuiltinInlutSky = look(kSkyBlue);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Shadow Floor Gradient"), false, 0, 30, 100,
     [](VTLParams &, VTLParams &l2) {
       on(l2, kExposure, -20);
       on(l2, kContrast, 40);
       on(l2, kHighlights, 35);
       on(l2, kShadows, -10);
       on(l2, kWhites, 30);
       on(l2, kBlacks, -30);
       on(l2, kVibrancy, -60);
     }},
    {QT_TRANSLATE_NOOP("QObject", "Reset Linear Gradient"), false, 0, 200, 40,
     [](VTLParams &, VTLParams &) {}},
};

// Works in a scratch object and copies it over at the end, because layer 0 of the target is still
// needed as input. The row's values come after prepareGradFilterBase(), whose reset would
// otherwise undo them.
void fillFromSpec(const EntrySpec &spec, QVTLParams *target) {
  QVTLParams fresh(kParamLayerCount);
  prepareGradFilterBase(&fresh, target);
  buildLayerMask(&fresh.mask(1), 1, spec.radial, spec.aspect, spec.size, spec.feather, 0, 0.5f, 0.5f, 100);
  buildLayerMask(&fresh.mask(2), 2, spec.radial, spec.aspect, spec.size, spec.feather, 0, 0.5f, 0.5f, 100);
  fresh.block(1).bGroupFinishing = true;
  fresh.block(2).bGroupFinishing = true;
  spec.values(fresh.block(1), fresh.block(2));
  target->copyValues(fresh);
}

} // namespace

// Runs the fill on scratch parameters and reads the mask types it produced: type 2 on layer 1
// gives 1, types 3 and 4 on layers 1 and 2 give 2, and anything else, or an empty fill, gives 0.
int GradFilterPreset::maskShape() const {
  if (!fill)
    return 0;
  QVTLParams params(kParamLayerCount);
  fill(&params);
  if (params.mask(1).type == 2)
    return 1;
  if (params.mask(1).type == 3 && params.mask(2).type == 4)
    return 2;
  return 0;
}

QList<GradFilterPreset> createBuiltInGradFilterPresets() {
  QList<GradFilterPreset> list;
  for (const EntrySpec &spec : kEntries) {
    GradFilterPreset entry;
    entry.caption = QCoreApplication::translate("QObject", spec.caption);
    entry.sourceCaption = QString::fromLatin1(spec.caption);
    // The row is captured by reference, which stays valid because kEntries has static storage; a
    // shorter-lived spec would leave the stored function dangling.
    entry.fill = [&spec](QVTLParams *params) { fillFromSpec(spec, params); };
    list.append(entry);
  }
  return list;
}

// The list is built on the first call and kept, so its captions stay in the language active then.
// createBuiltInGradFilterPresets() translates anew on each call.
const QList<GradFilterPreset> &builtInGradFilterPresets() {
  static const QList<GradFilterPreset> list = createBuiltInGradFilterPresets();
  return list;
}

// Matches the translated caption, so the result depends on the language the list was made in;
// applyGradFilterPresetBySource() does not. The first match wins, and without one params stays
// untouched.
bool applyGradFilterPreset(const QList<GradFilterPreset> &list, QVTLParams *params, const QString &caption) {
  for (const GradFilterPreset &entry : list) {
    if (entry.caption == caption) {
      entry.fill(params);
      return true;
    }
  }
  return false;
}

bool applyGradFilterPresetBySource(const QList<GradFilterPreset> &list, QVTLParams *params,
                                   const QString &sourceCaption) {
  for (const GradFilterPreset &entry : list) {
    if (entry.sourceCaption == sourceCaption) {
      entry.fill(params);
      return true;
    }
  }
  return false;
}

// The returned pointer leads into list, so it is valid only while the list is neither changed nor
// destroyed. Null means that no preset matches, and of several equal presets the first is
// returned.
const GradFilterPreset *findGradFilterPreset(const QList<GradFilterPreset> &list, const QVTLParams *params) {
  for (const GradFilterPreset &entry : list) {
    if (!entry.fill)
      continue;
    QVTLParams filled(kParamLayerCount);
    filled.block(0) = params->block(0);
    filled.mask(0) = params->mask(0);
    entry.fill(&filled);
    if (gradFilterLayersMatch(&filled, params))
      return &entry;
  }
  return nullptr;
}

// Transparency is not compared, so masks that differ there alone count as equal. The floats are
// compared exactly, which works when buildLayerMask() made both from the same numbers; a rounded
// value would not match.
bool gradFilterMasksEqual(const LayerMask &a, const LayerMask &b) {
  return a.type == b.type && a.centerX == b.centerX && a.centerY == b.centerY && a.width == b.width &&
         a.height == b.height && a.radius == b.radius && a.feather == b.feather && a.angle == b.angle &&
         a.invert == b.invert;
}

// Layers 1 and 2 are indexed below, so fewer than 3 layers never match, not even against
// themselves. Layer 0 is not compared: changes there do not stop a preset from being recognised.
bool gradFilterLayersMatch(const QVTLParams *a, const QVTLParams *b) {
  if (a->activeLayerCount() != b->activeLayerCount() || a->count() != b->count() || a->count() < 3)
    return false;
  for (int layer = 1; layer <= 2; ++layer) {
    if (paramsDiffer(a->block(layer), b->block(layer)))
      return false;
    if (!gradFilterMasksEqual(a->mask(layer), b->mask(layer)))
      return false;
  }
  return true;
}

// fillFromSpec() passes the layer number as style: 2 inverts a radial mask, while for a linear one
// 1 gives type 3 and other values type 4. Percentages become fractions, transparency reversed: 100
// is stored as 0.0 and 30 as 0.7.
void buildLayerMask(LayerMask *mask, int style, bool radial, int aspect, int size, int feather, int angle,
                    float centerX, float centerY, int transparency) {
  mask->centerX = centerX;
  mask->centerY = centerY;
  mask->radius = 0.0f;
  mask->transparency = 1.0f - static_cast<float>(transparency) / 100.0f;
  mask->feather = static_cast<float>(feather) / 100.0f;
  mask->angle = static_cast<float>(angle);
  if (radial) {
    mask->type = 2;
    mask->invert = style == 2;
    const float a = static_cast<float>(aspect);
    // g is width divided by height. Aspect 0 gives 1, 100 gives 10 and -100 gives 0.1; -25 gives 1
    // - 22.5 / 100 = 0.775.
    const float g = aspect >= 0 ? a * 9.0f / 100.0f + 1.0f : 1.0f - (a * -0.9f) / 100.0f;
    // Size 0 to 200 maps to a diagonal of 0.1 to 2.0. Dividing by sqrt(g * g + 1) makes the
    // squares of width and height add up to the square of that diagonal. Size 160 with aspect -25:
    // 1.62 / 1.265 gives a height of about 1.28 and a width of about 0.99.
    const float diagonal = static_cast<float>(size) * 1.9f / 200.0f + 0.1f;
    mask->height =
        static_cast<float>(static_cast<double>(diagonal) / std::sqrt(static_cast<double>(g * g + 1.0f)));
    mask->width = mask->height * g;
  } else {
    mask->width = 0.0f;
    mask->invert = false;
    mask->type = style == 1 ? 3 : 4;
    // The distance from the centre to 1 for style 1, or to 0 otherwise; the next line scales it by
    // size / 200. With centerY 0.3 and size 100 the heights are 0.35 and 0.15.
    const float v = style == 1 ? 1.0f - centerY : centerY;
    mask->height = v + (0.0f - v) * static_cast<float>(200 - size) / 200.0f;
  }
}

// Layer 0 and its mask come from target, so applying a preset keeps them. base needs at least
// three layers.
void prepareGradFilterBase(QVTLParams *base, const QVTLParams *target) {
  resetLayerParams(base->block(1));
  resetLayerParams(base->block(2));
  base->setGradFilterEnabled(true);
  base->mask(0) = target->mask(0);
  base->block(0) = target->block(0);
}

// x0 and x1 must differ, as their difference is the divisor. x is not clamped, so values outside
// the range continue the line. From (0, 10) to (4, 30), x = 1 gives 1 * 20 / 4 + 10 = 15.
float interpolateLinear(float x0, float y0, float x1, float y1, float x) {
  return (x - x0) * (y1 - y0) / (x1 - x0) + y0;
}
