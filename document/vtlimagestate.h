#pragma once

#include <QMetaType>
#include <QSharedPointer>

#include "document/cropsettings.h"
#include "model/uberparams.h"
#include "platform/params/vtlrawparams.h"
#include "presets/preset.h"

// The editing state of one photo: preset, strength-slider values, RAW settings and crop. Replaced as a
// whole on every change; a pushed state is not changed afterwards except by the strength rebase of
// undo and redo and by writing the detected strength.
struct VtlImageState {
  // A new preset, a zero strength base at 100 with bias 0, default RAW record, default crop.
  VtlImageState();
  // A deep copy: the preset, strength and RAW records are new copies.
  VtlImageState(const VtlImageState &other);
  VtlImageState &operator=(const VtlImageState &) = delete;

  QSharedPointer<Preset> preset;
  QSharedPointer<UberParams> uberParams;
  QSharedPointer<VTLRAWParams> rawParams;
  CropSettings cropSettings;
};

using SharedVtlImageState = QSharedPointer<VtlImageState>;

Q_DECLARE_METATYPE(SharedVtlImageState)
