/*
 * Holds parallel arrays of layer records and masks, with one crop frame and the graduated-filter
 * switch. makeLayers sizes both arrays together, and copying or assigning treats them alike, so
 * one index fits both. Comparison and engineView each take the switch into account for layers 1
 * and 2.
 */
#include "model/qvtlparams.h"

#include <algorithm>
#include <utility>

#include "platform/params/paramoperations.h"

QVTLParams::QVTLParams(int layerCount) {
  makeLayers(layerCount);
}

QVTLParams::QVTLParams(const VTLParams &layer0) {
  makeLayers(kParamLayerCount);
  m_blocks[0] = layer0;
}

QVTLParams::QVTLParams(const QVTLParams &other) {
  // The layers must exist before copyValues, which fills only existing ones. Unlike assignment,
  // this also takes over the crop frame.
  makeLayers(other.count());
  copyValues(other);
}

void QVTLParams::makeLayers(int layerCount) {
  // A negative count gives an empty set.
  const std::size_t n = static_cast<std::size_t>(std::max(layerCount, 0));
  m_blocks.assign(n, VTLParams());
  m_masks.assign(n, LayerMask());
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0) {
      setDefaultParams(m_blocks[i]);
      m_masks[i].type = 1;
    } else {
      resetLayerParams(m_blocks[i]);
    }
  }
  m_cropFrame = CropFrame();
  m_bGroupGradfilter = n >= 3 && (m_masks[1].type != 0 || m_masks[2].type != 0);
}

QVTLParams &QVTLParams::operator=(const QVTLParams &other) {
  if (this == &other)
    return *this;
  m_blocks = other.m_blocks;
  m_masks = other.m_masks;
  m_bGroupGradfilter = other.m_bGroupGradfilter;
  return *this;
}

void QVTLParams::copyValues(const QVTLParams &other) {
  if (this == &other)
    return;
  // With different sizes only the shared layers are copied: from four layers into two, layers 0
  // and 1 change and the count stays two.
  const std::size_t n = std::min(m_blocks.size(), other.m_blocks.size());
  std::copy(other.m_blocks.begin(), other.m_blocks.begin() + static_cast<std::ptrdiff_t>(n),
            m_blocks.begin());
  std::copy(other.m_masks.begin(), other.m_masks.begin() + static_cast<std::ptrdiff_t>(n), m_masks.begin());
  m_cropFrame = other.m_cropFrame;
  m_bGroupGradfilter = other.m_bGroupGradfilter;
}

bool QVTLParams::operator==(const QVTLParams &other) const {
  if (count() != other.count() || m_bGroupGradfilter != other.m_bGroupGradfilter)
    return false;
  for (int i = 0; i < count(); ++i) {
    // Both switches are known to be equal here, so when off, differences in layers 1 and 2 have no
    // effect.
    if ((i == 1 || i == 2) && !m_bGroupGradfilter)
      continue;
    if (!paramsEqual(block(i), other.block(i)) || mask(i) != other.mask(i))
      return false;
  }
  if (activeLayerCount() > 1 && m_cropFrame != other.m_cropFrame)
    return false;
  return true;
}

void QVTLParams::engineView(EngineView &view) {
  if (!m_bGroupGradfilter && count() >= 3) {
    m_masks[1].type = 0;
    m_masks[2].type = 0;
  }
  view.count = count();
  // The view borrows these arrays and owns nothing; assigning to the set can reallocate them, so
  // fill the view again afterwards.
  view.blocks = m_blocks.data();
  view.masks = m_masks.data();
  view.cropFrame = &m_cropFrame;
  view.faces = nullptr;
  view.faceCount = 0;
}

bool QVTLParams::isFinishingEnabled() const {
  return count() > 3 && m_blocks[3].bGroupFinishing;
}

int QVTLParams::activeLayerCount() const {
  // Layer 0 counts whatever its mask type; types 1, 0, 2, 0 give 2.
  int active = 1;
  for (int i = 1; i < count(); ++i) {
    if (mask(i).type != 0)
      ++active;
  }
  return active;
}

void QVTLParams::swapLayers(int a, int b) {
  // An index out of range, or the same one twice, leaves the set unchanged.
  if (a == b || a < 0 || b < 0 || a >= count() || b >= count())
    return;
  std::swap(m_blocks[static_cast<std::size_t>(a)], m_blocks[static_cast<std::size_t>(b)]);
}
