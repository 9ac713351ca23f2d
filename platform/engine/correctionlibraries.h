#pragma once

#include <string>

#include "platform/engine/correctionentrypoints.h"

// The outside correction libraries of one platform object: the noise library, the correction
// engine (its AVX build when the file is there and the processor supports it), the face-detection
// library and the red-eye library, loaded from the plug-in folder with their entry points and the
// engine object. A missing file or entry only switches its feature off.
class CorrectionLibraries {
public:
  CorrectionLibraries() = default;
  ~CorrectionLibraries();
  CorrectionLibraries(const CorrectionLibraries &) = delete;
  CorrectionLibraries &operator=(const CorrectionLibraries &) = delete;

  // Loads every library present in pluginFolder, resolves the entries, creates the engine and tells
  // it that there is no host filter record. Returns false when no library could be loaded, in
  // which case no platform object may be made over it. Releases an earlier load first.
  bool load(const std::string &pluginFolder);
  // Destroys the engine and frees the libraries (engine, red-eye, noise, face). Safe to repeat.
  void release();

  bool anyLoaded() const { return loadedCount() > 0; }
  int loadedCount() const;
  bool engineLoaded() const { return m_engineLibrary != nullptr; }
  bool noiseLoaded() const { return m_noiseLibrary != nullptr; }
  bool faceLoaded() const { return m_faceLibrary != nullptr; }
  bool redEyeLoaded() const { return m_redEyeLibrary != nullptr; }
  // File name of the engine build that was loaded; empty when none.
  const std::string &engineFile() const { return m_engineFile; }

  // A feature runs only when its switch is on and, except beautification, its library is loaded.
  bool engineFeature() const { return m_useEngine && engineLoaded(); }
  bool noiseFeature() const { return m_useNoise && noiseLoaded(); }
  bool redEyeFeature() const { return m_useRedEye && redEyeLoaded(); }
  bool beautifyFeature() const { return m_useBeautify; }

  const CorrectionEntryPoints &entries() const { return m_entries; }
  // The engine object, null when the engine could not be created.
  VTL_ENGINE engine() const { return m_engine; }

  // Tells the engine to keep to the calling thread; skipped without engine or entry.
  void setSingleThreaded(bool singleThreaded) const;

private:
  void resolveEngine();
  void resolveNoise();
  void resolveRedEye();

  void *m_noiseLibrary = nullptr;
  void *m_engineLibrary = nullptr;
  void *m_faceLibrary = nullptr;
  void *m_redEyeLibrary = nullptr;
  std::string m_engineFile;
  CorrectionEntryPoints m_entries;
  VTL_ENGINE m_engine = nullptr;
  bool m_useEngine = true;
  bool m_useNoise = true;
  bool m_useBeautify = true;
  bool m_useRedEye = true;
};
