#pragma once

#include <string>

// The usage store's trace: "DEBUG: ", the operation's tag, a space, the message and, where one is given, a
// space and the value, on standard error. It is the only trace the store leaves of a failure.
class UsageDebug {
public:
  UsageDebug() = delete;

  static void line(const char *tag, const std::string &message);
  static void line(const char *tag, const std::string &message, const std::string &value);
  static void line(const char *tag, const std::string &message, long long value);
};
