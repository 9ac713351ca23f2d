#pragma once

#include <string>

#include <dlfcn.h>

#include "engines/api/noiseredeyeapi.h"

// The built noise library opened straight from the plug-in folder, once per program, for the tests and
// the noise benchmark that exercise its entry points without the platform.
struct NoiseLibraryEntries {
  void *handle = nullptr;
  PrefillParams_t prefill = nullptr;
  NoiseDetect_t detect = nullptr;
  ScaledownNoiseProfile_t scaledown = nullptr;
  NoiseFilter_t filter = nullptr;
  NoiseProfileForMode_t forMode = nullptr;

  NoiseLibraryEntries() {
    handle = dlopen((std::string(VTL_PLUGIN_DIR) + "/" + VTL_NOISE_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
      prefill = reinterpret_cast<PrefillParams_t>(dlsym(handle, "PrefillParams"));
      detect = reinterpret_cast<NoiseDetect_t>(dlsym(handle, "NoiseDetect"));
      scaledown = reinterpret_cast<ScaledownNoiseProfile_t>(dlsym(handle, "ScaledownNoiseProfile"));
      filter = reinterpret_cast<NoiseFilter_t>(dlsym(handle, "NoiseFilter"));
      forMode = reinterpret_cast<NoiseProfileForMode_t>(dlsym(handle, "NoiseProfileForMode"));
    }
  }
  ~NoiseLibraryEntries() {
    if (handle != nullptr)
      dlclose(handle);
  }
  NoiseLibraryEntries(const NoiseLibraryEntries &) = delete;
  NoiseLibraryEntries &operator=(const NoiseLibraryEntries &) = delete;

  bool ok() const { return prefill && detect && scaledown && filter; }
};

inline NoiseLibraryEntries &noiseLibrary() {
  static NoiseLibraryEntries library;
  return library;
}
