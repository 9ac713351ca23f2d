#pragma once

#include <optional>

class QVTLParams;
struct VTLDetector;
struct VTLParams;

// The automatic exposure an analysis detected for the shown photo. It holds only until the next
// detection, so a new photo never shows the previous photo's value.
class DetectedExposure {
public:
  // The exposure to show for a loaded block: the detected one while automatic strength is on.
  int shown(const VTLParams &block) const;
  // Takes a detection; answers the value to show, or nothing when no control should change.
  std::optional<int> apply(const QVTLParams *params, const VTLDetector *detector);

private:
  bool m_valid = false;
  int m_value = 0;
};
