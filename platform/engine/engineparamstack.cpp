/*
 * Turns a layered parameter view into effective records and compares two such stacks.
 * assignFromView maps the view in, copyFrom makes the kept copy, and operator== matches that copy
 * against a newer stack. The needs queries read the mapped switches, so they follow the mapping.
 */
#include "platform/engine/engineparamstack.h"

#include <algorithm>

// A negative count gives an empty stack. The masks take their size from m_records, which must stay
// declared first.
EngineParamStack::EngineParamStack(int count)
    : m_records(static_cast<std::size_t>(std::max(count, 0))), m_masks(m_records.size()) {
  for (std::size_t i = 0; i < m_masks.size(); ++i) {
    LayerMask &m = m_masks[i];
    m = LayerMask();
    m.type = i == 0 ? 1 : 0;
    m.feather = 0.0f;
  }
}

void EngineParamStack::assignFromView(const EngineView &view) {
  const int layers = std::min(count(), std::max(view.count, 0));
  for (int i = 0; i < layers; ++i) {
    if (view.blocks != nullptr)
      record(i).assignFrom(view.blocks[i]);
    if (view.masks != nullptr)
      mask(i) = view.masks[i];
  }
  if (view.cropFrame != nullptr)
    m_cropFrame = *view.cropFrame;
  // Without user faces the old list is emptied, not kept.
  if (view.faces != nullptr && view.faceCount > 0)
    m_faces.assign(view.faces, view.faces + view.faceCount);
  else
    m_faces.clear();
}

void EngineParamStack::copyFrom(const EngineParamStack &other) {
  const int layers = std::min(count(), other.count());
  for (int i = 0; i < layers; ++i) {
    // This assignment clears the fresh flag, without which the copy could never match as left
    // operand.
    record(i) = other.record(i);
    mask(i) = other.mask(i);
  }
  m_cropFrame = other.m_cropFrame;
  m_faces = other.m_faces;
}

int EngineParamStack::activeLayerCount() const {
  // Layer 0 counts whatever its mask type: types 0, 0, 2 give 2.
  int active = 1;
  for (int i = 1; i < count(); ++i) {
    if (mask(i).type != 0)
      ++active;
  }
  return active;
}

bool EngineParamStack::operator==(const EngineParamStack &newer) const {
  // Equal counts keep the indexing below in range.
  if (activeLayerCount() != newer.activeLayerCount() || count() != newer.count())
    return false;
  for (int i = 0; i < count(); ++i) {
    if (record(i) != newer.record(i) || mask(i) != newer.mask(i))
      return false;
  }
  if (activeLayerCount() > 1 && m_cropFrame != newer.m_cropFrame)
    return false;
  return true;
}

bool EngineParamStack::needsBeautify() const {
  return count() > 0 && ::needsBeautify(record(0));
}

bool EngineParamStack::needsNoiseRemoval() const {
  return count() > 0 && record(0).noiseRemovalOn != 0;
}

bool EngineParamStack::needsRedeye() const {
  return count() > 0 && record(0).redeye != 0;
}

bool EngineParamStack::needsCoreCorrection() const {
  for (int i = 0; i < count(); ++i) {
    if (mask(i).type != 0 && ::needsCoreCorrection(record(i)))
      return true;
  }
  return false;
}
