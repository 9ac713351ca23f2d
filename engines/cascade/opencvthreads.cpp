#include "engines/cascade/opencvthreads.h"

#include <mutex>

#include <opencv2/core/utility.hpp>

namespace vtlengine {

void keepOpenCvOnCallingThreads() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Set only when not yet set (by the other engine library, which has a flag of its own): setting it
    // again would rebuild OpenCV's pool under any OpenCV call running meanwhile. One thread starts no
    // pool workers at all.
    if (cv::getNumThreads() != 1) {
      cv::setNumThreads(1);
    }
  });
}

} // namespace vtlengine
