#pragma once

#include <QtPlugin>

class QVTLParams;
struct VTLDetector;

// How the window lets a panel (or the page grid) write its controls into a copy of the current
// image's parameters, and show parameters and analysis results without reporting a change.
class VTLParamsFill {
public:
  // Where the window writes what the object fills: the first block, or every layer of the set.
  enum class Scope { FirstBlock, AllLayers };

  virtual ~VTLParamsFill() {}
  virtual Scope paramsScope() const { return Scope::FirstBlock; }

  // Does nothing for a set without blocks.
  virtual void fillParams(QVTLParams *params) = 0;
  // With the object's own signals blocked, so that no change is reported.
  virtual void loadParams(const QVTLParams *params) = 0;
  virtual void applyDetection(const QVTLParams *params, const VTLDetector *detector) {
    Q_UNUSED(params)
    Q_UNUSED(detector)
  }
};

#define VTLParamsFill_iid "com.vantelo.VTLParamsFill"
Q_DECLARE_INTERFACE(VTLParamsFill, VTLParamsFill_iid)
