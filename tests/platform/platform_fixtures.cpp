/*
 * Gives the platform tests their building blocks: a platform object with fixed host settings,
 * layered parameter sets, synthetic photos on disk and a recorder for progress reports. A
 * correction takes a ParamSet through view(). For progress, a test gets a context from
 * newRequest() and hands it over with callback(); the reports gather there under one lock until
 * waitFinal() sees the last one.
 */
#include "platform_fixtures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "reader_fixtures.h"

PlatformPtr makePlatform(const std::string &pluginFolder, bool lowResOnly, bool lowResPrecalc) {
  return PlatformPtr(VTLPlatform_Create("test", pluginFolder.c_str(), "/tmp", "/nonexistent-looks",
                                        lowResOnly, lowResPrecalc));
}

ParamSet::ParamSet() {
  for (VTLParams &block : blocks)
    resetLayerParams(block);
  masks[0].type = 1;
}

ParamSet ParamSet::exposure(int strength) {
  ParamSet set;
  VTLParams &layer = set.blocks[0];
  layer.bGroupTone = true;
  layer.exposureOn = true;
  layer.ASSOn = false;
  layer.strength = strength;
  layer.vtOpacity = 100;
  return set;
}

// The view only points into this set, so the set must outlive each use of it. The pointers are
// filled in on every call, which keeps them right for a set returned by value from exposure().
const EngineView &ParamSet::view() {
  m_view.count = 4;
  m_view.blocks = blocks;
  m_view.masks = masks;
  m_view.cropFrame = &crop;
  m_view.faces = nullptr;
  m_view.faceCount = 0;
  return m_view;
}

bool writePhotoJpeg(const std::string &path, int width, int height, int orientation) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double v = static_cast<double>(y) / height;
      // The texture swings by at most 10, so red stays within 20 to 100, green within 15 to 85 and
      // blue within 10 to 70.
      const double texture = 10.0 * std::sin(x * 0.31) * std::cos(y * 0.23);
      std::uint8_t *p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<std::uint8_t>(std::clamp(30.0 + 60.0 * u + texture, 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(25.0 + 50.0 * v + texture, 0.0, 255.0));
      p[2] = static_cast<std::uint8_t>(std::clamp(20.0 + 40.0 * (1.0 - u) * v + texture, 0.0, 255.0));
    }
  }
  if (!writeJpeg(path, image))
    return false;
  if (orientation > 0) {
    ExifTags tags;
    tags.orientation = orientation;
    return setExif(path, tags);
  }
  return true;
}

bool ProgressLog::callback(unsigned current, unsigned total, void *context) {
  auto *request = static_cast<Request *>(context);
  ProgressLog *log = request->log;
  std::lock_guard<std::mutex> lock(log->m_lock);
  request->reports.emplace_back(current, total);
  log->m_changed.notify_all();
  return false;
}

ProgressLog::Request *ProgressLog::newRequest() {
  std::lock_guard<std::mutex> lock(m_lock);
  // Requests are held by pointer, so a context already handed out stays valid when the vector
  // grows.
  m_requests.push_back(std::make_unique<Request>());
  m_requests.back()->log = this;
  return m_requests.back().get();
}

void ProgressLog::waitFinal(const Request *request) {
  std::unique_lock<std::mutex> lock(m_lock);
  // There is no timeout: a request that never gets a report such as 3 of 3 blocks the test here.
  m_changed.wait(lock, [&] {
    for (const auto &report : request->reports)
      if (report.first >= report.second)
        return true;
    return false;
  });
}

int ProgressLog::finalCount(const Request *request) {
  std::lock_guard<std::mutex> lock(m_lock);
  int count = 0;
  for (const auto &report : request->reports)
    if (report.first >= report.second)
      ++count;
  return count;
}

std::vector<std::pair<unsigned, unsigned>> ProgressLog::reports(const Request *request) {
  std::lock_guard<std::mutex> lock(m_lock);
  return request->reports;
}

int processThreadCount() {
  int count = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    // One entry stands for one thread, the calling thread included.
    ++count;
  }
  return count;
}
