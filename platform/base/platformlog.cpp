/*
 * Passes each warning to the installed handler, or to standard error without one.
 */
#include "platform/base/platformlog.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<PlatformLogHandler> g_handler{nullptr};
}

void setPlatformLogHandler(PlatformLogHandler handler) {
  g_handler.store(handler);
}

void platformWarning(const std::string &message) {
  // Loaded once, so the pointer tested is the pointer called.
  const PlatformLogHandler handler = g_handler.load();
  if (handler != nullptr) {
    handler(message.c_str());
    return;
  }
  std::fprintf(stderr, "VTLPlatform warning: %s\n", message.c_str());
}
