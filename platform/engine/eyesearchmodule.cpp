/*
 * Opens the eye search module in the plug-in folder and hands its entry point to the face
 * detector, at most once per process. Loading gives a function pointer or null; installing keeps
 * the first success in a static under a lock, so a failure is tried again at the next call.
 */
#include "platform/engine/eyesearchmodule.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "faceengine/eyecascade/eyecascade.h"

FaceDetectorEyeSearch loadEyeSearchModule(const std::string &pluginFolder) {
  const std::string path = (std::filesystem::path(pluginFolder) / kFaceEyesModuleFile).string();
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void *entry = module != nullptr ? dlsym(module, kFaceEyesSearchEntry) : nullptr;
  if (entry == nullptr) {
    // Read before dlclose, whose own outcome could replace the message.
    const char *why = dlerror();
    std::fprintf(stderr,
                 "Face detector: the eye search %s cannot be loaded (%s); the detector's own eye model finds "
                 "the eyes\n",
                 path.c_str(), why != nullptr ? why : "no entry point");
    if (module != nullptr)
      dlclose(module);
    return nullptr;
  }
  return reinterpret_cast<FaceDetectorEyeSearch>(entry);
}

bool installEyeSearchModule(const std::string &pluginFolder) {
  static std::mutex lock;
  static FaceDetectorEyeSearch installed = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (installed == nullptr) {
    installed = loadEyeSearchModule(pluginFolder);
    if (installed != nullptr)
      FaceDetector_SetEyeSearch(installed);
  }
  return installed != nullptr;
}
