#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engines/api/vtlcoreparam.h"
#include "platform/params/vtlparams.h"

// True in a freshly made record; any copy reads false. A record kept from the last correction is always
// a copy, so a stack that was only mapped never matches it by accident.
class FreshFlag {
public:
  FreshFlag() = default;
  FreshFlag(const FreshFlag &) {}
  FreshFlag &operator=(const FreshFlag &) {
    m_fresh = false;
    return *this;
  }
  operator bool() const { return m_fresh; }

private:
  bool m_fresh = true;
};

// One layer's effective parameters on the engine side: the layer's record with every feature switch
// already combined with the switch of its tool group, and the image facts that the noise step writes
// in. The group switches stay as the layer had them. A plain value record, copied memberwise.
struct EngineParamRecord : VTLParams {
  static constexpr std::size_t cameraModelMaxBytes = 255;

  EngineParamRecord();

  // Maps one layer; iso, cameraModel and the fresh flag are left as they are.
  void assignFrom(const VTLParams &layer);
  // Set by the pipeline's noise step; longer texts are cut to cameraModelMaxBytes bytes.
  void setCameraModel(const std::string &text);

  // The left operand is the record kept from the last correction, the right one the new request. The
  // image facts that the noise step writes in (iso, cameraModel) do not count: an unchanged request
  // must match the correction that ran.
  bool operator==(const EngineParamRecord &newer) const;
  bool operator!=(const EngineParamRecord &newer) const { return !(*this == newer); }

  int iso = -1;
  std::optional<std::string> cameraModel;
  FreshFlag fresh;
};

// Any of the engine's core corrections is switched on.
bool needsCoreCorrection(const EngineParamRecord &record);
// Some face or makeup feature is switched on with a level above 0; complexion adjustment alone is not.
bool needsBeautify(const EngineParamRecord &record);
bool hasBuiltinLooks(const EngineParamRecord &record);

// The engine's core parameter block for one record.
VTLCOREPARAM makeCoreParams(const EngineParamRecord &record);
