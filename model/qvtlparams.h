#pragma once

#include <vector>

#include "platform/base/cropframe.h"
#include "platform/engine/engineview.h"
#include "platform/params/layermask.h"
#include "platform/params/vtlparams.h"

// The whole correction of one image: a stack of parameter layers, one mask per layer saying where the
// layer applies, and the crop frame that places the masks on the cropped image. The sets the system
// makes have four layers: 0 the whole image, 1 and 2 the graduated or radial filters (on only while
// the graduated-filter switch is set), 3 the finishing layer.
class QVTLParams {
public:
  // Layer 0 gets the defaults of a new correction and the whole-image mask; the other layers start
  // reset and unmasked, since only their finishing, sky, foliage and mask values are ever filled in.
  explicit QVTLParams(int layerCount = kParamLayerCount);
  // A four-layer set whose layer 0 is a copy of the record.
  explicit QVTLParams(const VTLParams &layer0);
  QVTLParams(const QVTLParams &other);
  // Takes the other's layers, masks and graduated-filter switch; keeps its own crop frame.
  QVTLParams &operator=(const QVTLParams &other);
  ~QVTLParams() = default;

  // Copies records, masks, crop frame and switch into the existing layers (as many as both have).
  void copyValues(const QVTLParams &other);

  // Equal corrections: the graduated layers count only while this set's switch is on, the crop frame
  // only while a layer other than 0 is active.
  bool operator==(const QVTLParams &other) const;
  bool operator!=(const QVTLParams &other) const { return !(*this == other); }

  // Fills the view with this set's own arrays. With the graduated-filter switch off, masks 1 and 2 are
  // set to type 0 in this set itself, so those layers stay inactive until a panel writes them again.
  void engineView(EngineView &view);

  int count() const { return static_cast<int>(m_blocks.size()); }
  VTLParams *blocks() { return m_blocks.data(); }
  const VTLParams *blocks() const { return m_blocks.data(); }
  VTLParams &block(int index) { return m_blocks[static_cast<std::size_t>(index)]; }
  const VTLParams &block(int index) const { return m_blocks[static_cast<std::size_t>(index)]; }
  LayerMask *masks() { return m_masks.data(); }
  const LayerMask *masks() const { return m_masks.data(); }
  LayerMask &mask(int index) { return m_masks[static_cast<std::size_t>(index)]; }
  const LayerMask &mask(int index) const { return m_masks[static_cast<std::size_t>(index)]; }
  CropFrame &cropFrame() { return m_cropFrame; }
  const CropFrame &cropFrame() const { return m_cropFrame; }

  bool isGradFilterEnabled() const { return m_bGroupGradfilter; }
  void setGradFilterEnabled(bool enabled) { m_bGroupGradfilter = enabled; }
  // bGroupFinishing of layer 3.
  bool isFinishingEnabled() const;
  // 1 plus the layers from 1 on whose mask type is not 0.
  int activeLayerCount() const;
  // Exchanges the two layers' records; the masks stay where they are.
  void swapLayers(int a, int b);

private:
  void makeLayers(int layerCount);

  std::vector<VTLParams> m_blocks;
  std::vector<LayerMask> m_masks;
  CropFrame m_cropFrame;
  bool m_bGroupGradfilter = false;
};
