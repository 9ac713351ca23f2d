/*
 * Clears both libtiff handlers once, however many threads make the call.
 */
#include "platform/io/tiffsilence.h"

#include <mutex>

#include <tiffio.h>

void silenceTiffWarnings() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}
