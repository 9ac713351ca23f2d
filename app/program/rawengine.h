#pragma once

// The RAW development library, loaded once for the process from the plug-in folder.
class RawEngine {
public:
  RawEngine() = delete;

  // The library's handle, null when it is missing or does not start.
  static void *bootstrap();
  static void releaseHandle(void *handle);
};
