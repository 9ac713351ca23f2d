#pragma once

#include <string>

// Where the platform's warnings go. The platform has no Qt: the application installs a handler that
// forwards to its log; without one, warnings go to standard error.
using PlatformLogHandler = void (*)(const char *message);

void setPlatformLogHandler(PlatformLogHandler handler);
void platformWarning(const std::string &message);
