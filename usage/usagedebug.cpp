/*
 * Writes trace lines to standard error. The overloads differ only in the value they append, and
 * std::endl flushes each line at once.
 */
#include "usage/usagedebug.h"

#include <iostream>

void UsageDebug::line(const char *tag, const std::string &message) {
  std::cerr << "DEBUG: " << tag << ' ' << message << std::endl;
}

void UsageDebug::line(const char *tag, const std::string &message, const std::string &value) {
  std::cerr << "DEBUG: " << tag << ' ' << message << ' ' << value << std::endl;
}

void UsageDebug::line(const char *tag, const std::string &message, long long value) {
  std::cerr << "DEBUG: " << tag << ' ' << message << ' ' << value << std::endl;
}
