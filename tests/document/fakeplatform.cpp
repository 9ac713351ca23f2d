#include "tests/document/fakeplatform.h"

#include <thread>

int FakePlatform::applyCorrectionsAsync(const EngineView *, VTLProgressCallback callback, void *context) {
  // Reports from a thread of its own, as the platform's correction worker does.
  bool stopAsked = false;
  std::thread worker([&] {
    for (unsigned step = 0; step <= 3 && !stopAsked; ++step)
      stopAsked = callback(step, 3, context);
  });
  worker.join();
  return stopAsked ? 1 : 0;
}
