#pragma once

#include <vector>

#include "platform/base/cropframe.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/engine/engineview.h"
#include "platform/engine/vtlface.h"
#include "platform/params/layermask.h"

// The engine-side copy of one layered parameter set: one effective record and one mask per layer, the
// crop frame and the user's faces. Owns all of them.
class EngineParamStack {
public:
  // count fresh records; mask 0 covers the whole image, the others none; no crop; no faces.
  explicit EngineParamStack(int count = kParamLayerCount);

  int count() const { return static_cast<int>(m_records.size()); }
  EngineParamRecord &record(int index) { return m_records[static_cast<std::size_t>(index)]; }
  const EngineParamRecord &record(int index) const { return m_records[static_cast<std::size_t>(index)]; }
  LayerMask &mask(int index) { return m_masks[static_cast<std::size_t>(index)]; }
  const LayerMask &mask(int index) const { return m_masks[static_cast<std::size_t>(index)]; }
  CropFrame &cropFrame() { return m_cropFrame; }
  const CropFrame &cropFrame() const { return m_cropFrame; }
  const std::vector<VTL_FACE> &faces() const { return m_faces; }

  // Maps the view's first layers into the records (they stay fresh), copies its masks, crop frame
  // and faces. Missing arrays in the view leave the matching part as it is.
  void assignFromView(const EngineView &view);
  // Copies records (which are then no longer fresh), masks, crop frame and faces.
  void copyFrom(const EngineParamStack &other);

  // 1 plus the layers from 1 on whose mask type is not 0.
  int activeLayerCount() const;

  // The left operand is the stack of the last correction, the right one the new request. Faces do not
  // count; the crop frame counts only when a local layer is active.
  bool operator==(const EngineParamStack &newer) const;
  bool operator!=(const EngineParamStack &newer) const { return !(*this == newer); }

  // Layer 0 asks for beautification, noise removal or red-eye removal.
  bool needsBeautify() const;
  bool needsNoiseRemoval() const;
  bool needsRedeye() const;
  // Some layer with a mask (layer 0 included) asks for a core correction.
  bool needsCoreCorrection() const;

private:
  std::vector<EngineParamRecord> m_records;
  std::vector<LayerMask> m_masks;
  CropFrame m_cropFrame;
  std::vector<VTL_FACE> m_faces;
};
