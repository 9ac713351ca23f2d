#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "platform/params/layermask.h"

class QVTLParams;

// One built-in graduated-filter preset: it fills layers 1 and 2 of a four-layer set in one step.
struct GradFilterPreset {
  // Translated when the list is built; what the graduated-filter panel shows and applies by.
  QString caption;
  // The English caption, the same in every interface language: what code refers to an entry by.
  QString sourceCaption;
  std::function<void(QVTLParams *)> fill;

  // 1 when the entry makes radial masks, 2 for linear ones, 0 otherwise or without a fill.
  int maskShape() const;
};

// The twelve entries, six vignettes then six gradients, with captions in the current interface language.
QList<GradFilterPreset> createBuiltInGradFilterPresets();
// The list, built once on first use.
const QList<GradFilterPreset> &builtInGradFilterPresets();

// Fills the set with the first entry whose caption equals the text exactly; false, and the set
// unchanged, when none does.
bool applyGradFilterPreset(const QList<GradFilterPreset> &list, QVTLParams *params, const QString &caption);
// The same by the English caption, which does not depend on the interface language.
bool applyGradFilterPresetBySource(const QList<GradFilterPreset> &list, QVTLParams *params,
                                   const QString &sourceCaption);
// The first entry whose fill reproduces layers 1 and 2 of the set, transparency aside; null when none.
const GradFilterPreset *findGradFilterPreset(const QList<GradFilterPreset> &list, const QVTLParams *params);
// Same active-layer and layer counts, equal records and masks (transparency aside) in layers 1 and 2.
bool gradFilterLayersMatch(const QVTLParams *a, const QVTLParams *b);
bool gradFilterMasksEqual(const LayerMask &a, const LayerMask &b);

// The shared mask geometry of the presets and the graduated-filter panel. Style 2 inverts a radial
// mask and picks the bottom-up linear mask; aspect -kMaskAspectLimit..kMaskAspectLimit stretches the
// ellipse; size 0..kMaskSizeLimit, feather and transparency in percent, angle in degrees.
constexpr int kMaskAspectLimit = 100;
constexpr int kMaskSizeLimit = 200;
void buildLayerMask(LayerMask *mask, int style, bool radial, int aspect, int size, int feather, int angle,
                    float centerX, float centerY, int transparency);
// Resets layers 1 and 2 of base, switches the graduated filter on and copies layer 0 and mask 0 of target.
void prepareGradFilterBase(QVTLParams *base, const QVTLParams *target);

float interpolateLinear(float x0, float y0, float x1, float y1, float x);
