/*
 * Loads the outside correction libraries from a plug-in folder and looks up their entry points by
 * name. load() opens the files, fills the entry table and then creates the engine through it;
 * release() undoes this in reverse, and the destructor calls it too. A missing library or entry
 * leaves null pointers instead of failing the whole load, so the calls made here test their entry
 * first.
 */
#include "platform/engine/correctionlibraries.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/base/avxsupport.h"

namespace {

// Opens a library of the plug-in folder; null when the file is not there or does not load.
void *openLibrary(const std::string &folder, const char *fileName) {
  const std::filesystem::path path = std::filesystem::path(folder) / fileName;
  // With an error code the check gives false instead of throwing, for example when the folder does
  // not exist.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return nullptr;
  }
  // Resolve every symbol now, so that a broken library fails here and not in the middle of a call.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <typename Entry> void resolve(void *library, const char *name, Entry &entry) {
  // Written in both cases, so an entry never keeps an address from a library loaded earlier.
  entry = library != nullptr ? reinterpret_cast<Entry>(dlsym(library, name)) : nullptr;
}

// Takes the handle by reference to clear it, which makes a repeated release() harmless.
void closeLibrary(void *&library) {
  if (library != nullptr) {
    dlclose(library);
    library = nullptr;
  }
}

} // namespace

CorrectionLibraries::~CorrectionLibraries() {
  release();
}

bool CorrectionLibraries::load(const std::string &pluginFolder) {
  // A second load() would otherwise overwrite handles and an engine that are still open.
  release();
  m_noiseLibrary = openLibrary(pluginFolder, VTL_NOISE_FILE);
  // The AVX build is opened only where the processor has those instructions, since running them
  // elsewhere would end the process. m_engineFile records which build was loaded.
  if (processorSupportsAvx()) {
    m_engineLibrary = openLibrary(pluginFolder, VTL_ENGINE_AVX_FILE);
    if (m_engineLibrary != nullptr) {
      m_engineFile = VTL_ENGINE_AVX_FILE;
    }
  }
  // Also when the AVX build is there but does not load.
  if (m_engineLibrary == nullptr) {
    m_engineLibrary = openLibrary(pluginFolder, VTL_ENGINE_FILE);
    if (m_engineLibrary != nullptr) {
      m_engineFile = VTL_ENGINE_FILE;
    }
  }
  // No entries are looked up in this library here; it is held open and counted in loadedCount().
  m_faceLibrary = openLibrary(pluginFolder, VTL_FACE_FILE);
  m_redEyeLibrary = openLibrary(pluginFolder, VTL_REDEYE_FILE);

  resolveNoise();
  resolveEngine();
  resolveRedEye();

  // Must follow resolveEngine(), which sets this entry. Without it m_engine stays null, as
  // release() left it.
  if (m_entries.createEngine != nullptr) {
    m_engine = m_entries.createEngine();
  }
  if (m_entries.setFilterRecord != nullptr) {
    m_entries.setFilterRecord(nullptr);
  }
  return anyLoaded();
}

void CorrectionLibraries::release() {
  // The engine has to go while its library is still open, because destroyEngine points into it.
  // The entry table is then cleared before the libraries close, so no pointer into unloaded code
  // remains.
  if (m_engine != nullptr && m_entries.destroyEngine != nullptr) {
    m_entries.destroyEngine(m_engine);
  }
  m_engine = nullptr;
  m_entries = CorrectionEntryPoints();
  closeLibrary(m_engineLibrary);
  closeLibrary(m_redEyeLibrary);
  closeLibrary(m_noiseLibrary);
  closeLibrary(m_faceLibrary);
  m_engineFile.clear();
}

int CorrectionLibraries::loadedCount() const {
  // Each comparison adds 0 or 1: with only the noise and engine libraries open the result is 2.
  return (m_noiseLibrary != nullptr) + (m_engineLibrary != nullptr) + (m_faceLibrary != nullptr) +
         (m_redEyeLibrary != nullptr);
}

void CorrectionLibraries::setSingleThreaded(bool singleThreaded) const {
  if (m_engine != nullptr && m_entries.setSingleThreadedEngine != nullptr) {
    m_entries.setSingleThreadedEngine(m_engine, singleThreaded);
  }
}

void CorrectionLibraries::resolveEngine() {
  resolve(m_engineLibrary, "VTL_CreateEngine", m_entries.createEngine);
  // The names must match the exported symbols exactly, including the leading underscore here; a
  // name not found gives a null entry.
  resolve(m_engineLibrary, "_SetFilterRecord", m_entries.setFilterRecord);
  resolve(m_engineLibrary, "VTL_Calc", m_entries.calc);
  resolve(m_engineLibrary, "VTL_FAEFaceCount", m_entries.faeFaceCount);
  resolve(m_engineLibrary, "VTL_EnumFAEFaceRect", m_entries.enumFaeFaceRect);
  resolve(m_engineLibrary, "VTL_AbnormalTintDetected", m_entries.abnormalTintDetected);
  resolve(m_engineLibrary, "VTL_Apply", m_entries.apply);
  resolve(m_engineLibrary, "VTL_SetSingleThreadedEngine", m_entries.setSingleThreadedEngine);
  resolve(m_engineLibrary, "VTL_ReleaseProfile", m_entries.releaseProfile);
  resolve(m_engineLibrary, "VTL_DestroyEngine", m_entries.destroyEngine);
}

void CorrectionLibraries::resolveNoise() {
  resolve(m_noiseLibrary, "PrefillParams", m_entries.prefillParams);
  resolve(m_noiseLibrary, "NoiseDetect", m_entries.noiseDetect);
  // May stay null in a library that is otherwise complete, as the entry table marks it optional.
  resolve(m_noiseLibrary, "NoiseProfileForMode", m_entries.noiseProfileForMode);
  resolve(m_noiseLibrary, "ScaledownNoiseProfile", m_entries.scaledownNoiseProfile);
  resolve(m_noiseLibrary, "NoiseFilter", m_entries.noiseFilter);
}

void CorrectionLibraries::resolveRedEye() {
  resolve(m_redEyeLibrary, "ReDetectAutoEx", m_entries.reDetectAutoEx);
  resolve(m_redEyeLibrary, "ReCorrectRegions", m_entries.reCorrectRegions);
  resolve(m_redEyeLibrary, "ReListEmpty", m_entries.reListEmpty);
}
