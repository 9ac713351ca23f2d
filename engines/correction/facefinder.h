#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engines/common/smallcopy.h"
#include "engines/api/vtlengineapi.h"

namespace vtlengine {

// The engine's own face list: OpenCV's cascade detector (frontal and profile faces, then eyes
// inside each face) on a small grey copy. The cascades are read once per finder and copied for the few
// threads that search with them; a missing or unreadable cascade file means no faces, never a failure.
class FaceFinder {
public:
  explicit FaceFinder(std::string cascadeDir);
  ~FaceFinder();
  FaceFinder(const FaceFinder &) = delete;
  FaceFinder &operator=(const FaceFinder &) = delete;

  // Faces largest first; rectangles in pixels of the detection copy (VTL_FAE_FACE::measureWidth). The
  // cascades' window sizes are searched on the engines' threads unless singleThreaded is set; the
  // faces are the same either way.
  std::vector<VTL_FAE_FACE> find(const RgbPlane &image, bool singleThreaded = false);

private:
  struct Cascades;
  bool loadOnce();

  std::string m_cascadeDir;
  std::mutex m_lock;
  bool m_loadTried = false;
  std::unique_ptr<Cascades> m_cascades;
};

} // namespace vtlengine
