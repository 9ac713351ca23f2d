#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cropframe.h"
#include "engineview.h"
#include "ivtlplatform.h"
#include "layermask.h"
#include "vtlparams.h"

// Releases a platform object the way its owner does.
struct PlatformRelease {
  void operator()(IVTLPlatform *platform) const {
    if (platform != nullptr)
      platform->release();
  }
};
using PlatformPtr = std::unique_ptr<IVTLPlatform, PlatformRelease>;

PlatformPtr makePlatform(const std::string &pluginFolder, bool lowResOnly = false,
                         bool lowResPrecalc = false);

// A layered parameter set owned by the test, with the view the platform takes.
struct ParamSet {
  ParamSet();
  // The whole-image layer with the engine's exposure correction at a fixed strength and nothing else.
  static ParamSet exposure(int strength);
  const EngineView &view();

  VTLParams blocks[4];
  LayerMask masks[4];
  CropFrame crop;
  EngineView m_view;
};

// A dim, smooth, photo-like picture with some texture, written as a JPEG of the given size.
bool writePhotoJpeg(const std::string &path, int width, int height, int orientation = -1);

// Collects the progress reports of asynchronous corrections, one context per request.
class ProgressLog {
public:
  static bool callback(unsigned current, unsigned total, void *context);

  struct Request {
    ProgressLog *log = nullptr;
    std::vector<std::pair<unsigned, unsigned>> reports;
  };
  Request *newRequest();
  // Waits until the request has had a last report (current >= total).
  void waitFinal(const Request *request);
  int finalCount(const Request *request);
  std::vector<std::pair<unsigned, unsigned>> reports(const Request *request);

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::unique_ptr<Request>> m_requests;
};

// Threads of this process right now.
int processThreadCount();
