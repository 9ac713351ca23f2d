/*
 * Binds a RAW library that is loaded at run time. The process-wide part loads it under a lock and
 * hands out its handle; each VTLRawEngine takes such a handle, opens one file, reads its items and
 * develops it into an interleaved pixel block. A file must be opened before it is developed, and
 * developing also needs the lens information gathered at opening. Settings are sent first, then
 * the image is prepared, measured and delivered. Engines keep the bare handle, so they must be
 * destroyed before the library is unloaded.
 */
#include "platform/raw/vtlrawengine.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

#include "platform/raw/rawexiftag.h"

namespace {

constexpr std::size_t kLensTextMax = 999;

// Copies at most kLensTextMax bytes, so a text without a terminator is not read beyond that; null
// gives an empty string.
std::string cut(const char *text) {
  if (text == nullptr)
    return std::string();
  return std::string(text, strnlen(text, kLensTextMax));
}

// A developed image is tens of megabytes written once from end to end: huge pages spare most of the
// page faults of its first touch. Only advice; nothing depends on it.
void adviseHugePages(std::uint8_t *block, std::size_t size) {
  constexpr std::uintptr_t huge = 2u << 20;
  // The start is rounded up and the end down to 2 MiB, so that only whole huge pages inside the
  // block are advised. A block of 4 MiB starting at 3 MiB gives the range from 4 to 6 MiB; a block
  // without a whole page gives none.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + huge - 1) & ~(huge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(huge - 1);
  if (end > begin)
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

// Guards the handle and the tried flag below, which do not lock by themselves. As function
// statics, all three are set up on first use and do not depend on the order of static
// initialisation.
std::mutex &processLibraryLock() {
  static std::mutex lock;
  return lock;
}

void *&processLibraryHandle() {
  static void *handle = nullptr;
  return handle;
}

// Tells a library not tried yet from one that failed to load, since the handle is null in both
// cases.
bool &processLibraryTried() {
  static bool tried = false;
  return tried;
}

} // namespace

extern "C" void *VTLPlatform_LoadRawLibrary(const char *libraryPath, const char *supportFolder,
                                            const char *rawEngineFolder, void *callbackContext) {
  const char *path = libraryPath != nullptr ? libraryPath : "";
  // A null path must not reach dlopen, which would answer with the main program instead of
  // failing. RTLD_NOW makes unresolved symbols fail here rather than at a later call, and
  // RTLD_LOCAL keeps the library's symbols out of the lookup for others.
  void *module = libraryPath != nullptr ? dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (module == nullptr) {
    std::printf("FAILED libpath=%s\n", path);
    return nullptr;
  }
  std::printf("OK libpath=%s\n", path);
  auto init = reinterpret_cast<RavliskInitLibraryExW>(dlsym(module, "ravliskInitLibraryExW"));
  // A library without the start-up entry, or whose start-up fails, is closed again, so a handle
  // that is returned has been initialised.
  if (init == nullptr || !init(supportFolder, rawEngineFolder, rawEngineFolder, callbackContext)) {
    std::printf("Ravlisk NOT LOADED\n");
    dlclose(module);
    return nullptr;
  }
  std::printf("Ravlisk LOADED\n");
  return module;
}

extern "C" void VTLPlatform_UnloadRawLibrary(void *module) {
  if (module == nullptr)
    return;
  // Has to run before dlclose, which may unmap the code it calls.
  if (auto terminate = reinterpret_cast<RavliskTerminateLibrary>(dlsym(module, "ravliskTerminateLibrary")))
    terminate();
  dlclose(module);
}

// Uses a temporary engine and touches the two strings only on success. A file that opens without
// lens information still counts as success and appends nothing.
bool VTLPlatform_GetRawCameraInfo(const char *pathUtf8, std::string &makeAndModel, std::string &lens,
                                  void *module) {
  if (pathUtf8 == nullptr)
    return false;
  VTLRawEngine engine(module);
  if (!engine.initWithFile(pathUtf8))
    return false;
  std::string camera, lensText;
  if (!engine.cameraAndLens(&camera, &lensText))
    return false;
  makeAndModel += camera;
  lens += lensText;
  return true;
}

// The lock is held during the load, so that a second thread waits for the result instead of
// loading again. The folder matters only for the call that loads: later calls get the same handle
// whatever folder they pass, and a failed load is not repeated.
void *processRawLibrary(const std::string &pluginFolder, bool hostEdition) {
  if (hostEdition)
    return nullptr;
  std::lock_guard<std::mutex> lock(processLibraryLock());
  if (!processLibraryTried()) {
    processLibraryTried() = true;
    const std::filesystem::path folder(pluginFolder);
    const std::string library = (folder / VTL_RAW_LIBRARY_FILE).string();
    const std::string support = (folder / "supportfiles").string();
    const std::string engineFolder = (folder / "rawengine").string();
    processLibraryHandle() =
        VTLPlatform_LoadRawLibrary(library.c_str(), support.c_str(), engineFolder.c_str(), nullptr);
  }
  return processLibraryHandle();
}

void releaseProcessRawLibrary() {
  std::lock_guard<std::mutex> lock(processLibraryLock());
  VTLPlatform_UnloadRawLibrary(processLibraryHandle());
  processLibraryHandle() = nullptr;
  // Lets the next processRawLibrary call load again, perhaps from another folder.
  processLibraryTried() = false;
}

VTLRawEngine::VTLRawEngine(void *module) : m_module(module) {}

// Gives the items back while their file is still open, then closes the file.
VTLRawEngine::~VTLRawEngine() {
  releaseExifItems();
  if (m_file != 0)
    if (auto close = entry<RavliskCloseFile>("ravliskCloseFile"))
      close(m_file);
  m_file = 0;
}

// Returns null for a missing module or symbol, so each caller tests the result. The cast is
// unchecked: the type given must match the library's function of that name.
template <typename Entry> Entry VTLRawEngine::entry(const char *name) const {
  return m_module != nullptr ? reinterpret_cast<Entry>(dlsym(m_module, name)) : nullptr;
}

// The new file is opened before the old one is given up, so a failure leaves the previous file and
// its data in use. Missing lens information does not make it fail.
bool VTLRawEngine::initWithFile(const std::string &pathUtf8) {
  std::printf("VTLRawEngine::initWithFile:\n%s\n", pathUtf8.c_str());
  if (m_module == nullptr)
    return false;
  auto handles = entry<RavliskHandlesFileW>("ravliskHandlesFileW");
  if (handles == nullptr || !handles(pathUtf8.c_str())) {
    std::printf("ravliskHandlesFile fails\n");
    return false;
  }
  auto open = entry<RavliskOpenFileW>("ravliskOpenFileW");
  const RavliskFile file = open != nullptr ? open(pathUtf8.c_str()) : 0;
  if (file == 0) {
    std::printf("ravliskOpenFileW FAILS\n");
    return false;
  }
  std::printf("ravliskOpenFileW OK\n");
  // A second file replaces the first.
  releaseExifItems();
  if (m_file != 0)
    if (auto close = entry<RavliskCloseFile>("ravliskCloseFile"))
      close(m_file);
  m_file = file;
  auto count = entry<RavliskGetInt>("ravliskGetExifCount");
  // This is the library's announced count; readExifItems replaces it with the number of items it
  // really got.
  m_exifCount = count != nullptr ? count(m_file) : 0;
  m_hasLensInfo = false;
  m_make.clear();
  m_model.clear();
  m_lens.clear();
  if (auto getLens = entry<RavliskGetLensInfo>("ravliskGetLensInfo")) {
    if (rawLensInfo *info = getLens(m_file)) {
      // The texts are copied before the library's record is destroyed below, so nothing points
      // into it afterwards.
      m_make = cut(info->make);
      m_model = cut(info->model);
      m_lens = cut(info->lens);
      m_hasLensInfo = true;
      if (auto destroy = entry<RavliskDestroyLensInfo>("ravliskDestroyLensInfo"))
        destroy(info);
    }
  }
  return true;
}

// The number can shrink when the items are first read. A loop that fetched it earlier is still
// fine, because exifTag refuses an index past the end.
int VTLRawEngine::exifCount() const {
  return m_file != 0 ? m_exifCount : 0;
}

// Zero stands for no open file or a missing entry point, here and in the three getters that
// follow.
int VTLRawEngine::finalWidth() const {
  auto get = entry<RavliskGetInt>("ravliskGetFinalWidth");
  return m_file != 0 && get != nullptr ? get(m_file) : 0;
}

int VTLRawEngine::finalHeight() const {
  auto get = entry<RavliskGetInt>("ravliskGetFinalHeight");
  return m_file != 0 && get != nullptr ? get(m_file) : 0;
}

int VTLRawEngine::imageWidth() const {
  auto get = entry<RavliskGetInt>("ravliskGetImageWidth");
  return m_file != 0 && get != nullptr ? get(m_file) : 0;
}

int VTLRawEngine::imageHeight() const {
  auto get = entry<RavliskGetInt>("ravliskGetImageHeight");
  return m_file != 0 && get != nullptr ? get(m_file) : 0;
}

// Leaves out untouched when it returns false. The space is added even if one of the two texts is
// empty.
bool VTLRawEngine::cameraModel(std::string &out) const {
  if (!m_hasLensInfo)
    return false;
  out = m_make + " " + m_model;
  return true;
}

bool VTLRawEngine::cameraAndLens(std::string *makeAndModel, std::string *lens) const {
  if (m_file == 0)
    return false;
  if (makeAndModel != nullptr)
    *makeAndModel = m_hasLensInfo ? m_make + " " + m_model : std::string();
  if (lens != nullptr)
    *lens = m_hasLensInfo ? m_lens : std::string();
  return true;
}

// Reads the items on first demand, which is why the members it fills are mutable. The library
// hands them out as a chain: each call fills one item and returns the index of the next, and a
// negative index ends it.
void VTLRawEngine::readExifItems() const {
  if (m_itemsRead || m_file == 0)
    return;
  // Set before reading, so that an empty or failed read is not tried again until releaseExifItems
  // clears it.
  m_itemsRead = true;
  m_items.clear();
  if (m_exifCount < 1)
    return;
  auto first = entry<RavliskGetInt>("ravliskGetFirstExifIndex");
  auto get = entry<RavliskGetExif>("ravliskGetExif");
  m_items.assign(static_cast<std::size_t>(m_exifCount), rawExifItem{});
  std::size_t filled = 0;
  if (get != nullptr) {
    int index = first != nullptr ? first(m_file) : -1;
    // The vector already has its full size, so the address passed stays valid, and a chain longer
    // than announced stops at its end. With 5 announced and 3 delivered, the list and the count
    // both become 3.
    while (index >= 0 && filled < m_items.size())
      index = get(m_file, index, &m_items[filled++]);
  }
  m_items.resize(filled);
  m_exifCount = static_cast<int>(filled);
}

// Hands each item back to the library before dropping it. Clearing the flag makes the next request
// read again, which a newly opened file needs.
void VTLRawEngine::releaseExifItems() {
  auto release = entry<RavliskReleaseTagItem>("ravliskReleaseTagItem");
  for (rawExifItem &item : m_items)
    if (release != nullptr)
      release(&item);
  m_items.clear();
  m_itemsRead = false;
}

// iso and orientation are written only when an integer item of that name exists, so the caller
// must preset them; true means just that there were items. If a name occurs twice, the last one
// counts.
bool VTLRawEngine::isoAndOrientation(int &iso, std::uint8_t &noFlash, int &orientation) const {
  if (m_file == 0)
    return false;
  readExifItems();
  if (m_items.empty())
    return false;
  noFlash = 0;
  for (const rawExifItem &item : m_items) {
    if (item.type != kRawExifInteger || item.name == nullptr)
      continue;
    if (std::strcmp(item.name, "TIFFTAG_ISO") == 0)
      iso = item.intValue;
    else if (std::strcmp(item.name, "TIFFTAG_ORIENTATION") == 0)
      orientation = item.intValue;
  }
  return true;
}

// True means that the index exists, not that the tag is usable: the caller must still check skip.
bool VTLRawEngine::exifTag(exifTagRecord &out, int index) const {
  if (m_file == 0)
    return false;
  readExifItems();
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
    return false;
  exifTagFromRawItem(m_items[static_cast<std::size_t>(index)], out);
  return true;
}

void VTLRawEngine::thumbnailSettings(VTLRAWParams &out) const {
  out = VTLRAWParams();
  resetRawParams(out);
  out.outputDepth = 0;
  out.editorSettings = false;
}

// Custom settings are copied, with the value of each switched-off group set to zero; otherwise the
// defaults apply and only the output depth comes from the caller. out must not be the caller's own
// object, because the defaults would overwrite the depth before it is read.
void VTLRawEngine::effectiveSettings(VTLRAWParams &out, const VTLRAWParams &caller) const {
  if (caller.customSettings) {
    out = caller;
    if (!out.exposureOn)
      out.exposure = 0.0f;
    if (!out.highlightsOn)
      out.highlights = 0;
    if (!out.fillLightOn)
      out.fillLight = 0.0;
    if (!out.whiteBalanceOn)
      out.whiteBalance = 0;
    return;
  }
  thumbnailSettings(out);
  out.outputDepth = caller.outputDepth;
}

// Failures up to the size check leave out as it was; a failed allocation or delivery costs it its
// block, even one that could have been reused. caller is changed only after a successful delivery.
bool VTLRawEngine::develop(int kind, int thumbnailSize, ImageDescriptor &out, VTLRAWParams &caller) {
  bool highQuality = true;
  // Editor settings turn a final development into a preview that asks for the lower quality first.
  if (kind == kRawDevelopFinal && caller.editorSettings) {
    kind = kRawDevelopPreview;
    highQuality = false;
  }
  VTLRAWParams settings;
  effectiveSettings(settings, caller);
  if (m_file == 0 || !m_hasLensInfo)
    return false;

  if (auto set = entry<RavliskSetInt>("ravliskSetLensCorrectionEnabled"))
    set(m_file, settings.lensCorrection ? 1 : 0);
  if (auto set = entry<RavliskSetDouble>("ravliskSetBlacks"))
    set(m_file, settings.blacks);
  if (auto set = entry<RavliskSetFloat>("ravliskSetExposure"))
    set(m_file, settings.exposure);
  if (auto set = entry<RavliskSetInt>("ravliskSetHighlights"))
    set(m_file, settings.highlights);
  if (auto set = entry<RavliskSetInt>("ravliskSetHighlightRange"))
    set(m_file, settings.highlightRange);
  if (auto set = entry<RavliskSetDouble>("ravliskSetFillLight"))
    set(m_file, settings.fillLight);
  if (auto set = entry<RavliskSetDouble>("ravliskSetFillRange"))
    set(m_file, settings.fillRange);
  if (auto set = entry<RavliskSetInt>("ravliskSetContrast"))
    set(m_file, settings.contrast);
  if (auto set = entry<RavliskSetInt>("ravliskSetSharpen"))
    set(m_file, settings.sharpen);
  if (auto set = entry<RavliskSetInt>("ravliskSetWB"))
    set(m_file, settings.whiteBalance);
  if (auto set = entry<RavliskSetInt>("ravliskSetProfile"))
    set(m_file, settings.profile);
  // These two codes need a second call for their pair of values; the other codes are complete with
  // the call above.
  if (settings.whiteBalance == 128) {
    if (auto set = entry<RavliskSetIntPair>("ravliskSetCustomWB"))
      set(m_file, settings.customWb1, settings.customWb2);
  } else if (settings.whiteBalance == 129) {
    if (auto set = entry<RavliskSetIntPair>("ravliskSetWB_Tint_and_Temperature"))
      set(m_file, settings.tint, settings.temperature);
  }

  bool prepared = false;
  if (kind == kRawDevelopFinal) {
    auto prepare = entry<RavliskGetInt>("ravliskPrepareFinalImage");
    prepared = prepare != nullptr && prepare(m_file);
  } else if (kind == kRawDevelopPreview) {
    auto prepare = entry<RavliskPreparePreviewImage>("ravliskPreparePreviewImage");
    // The other quality is tried only if the wanted one fails. The thumbnail branch falls back
    // from 1 to 0 in the same way.
    prepared =
        prepare != nullptr && (prepare(m_file, highQuality ? 1 : 0) || prepare(m_file, highQuality ? 0 : 1));
  } else {
    auto prepare = entry<RavliskPrepareThumbnailImage>("ravliskPrepareThumbnailImage");
    prepared = prepare != nullptr && (prepare(m_file, 1, thumbnailSize) || prepare(m_file, 0, thumbnailSize));
  }
  if (!prepared)
    return false;

  std::printf("ravlisk Deliver start\n");
  const int sampleBytes = settings.outputDepth == 1 ? 2 : 1;
  const int width = imageWidth();
  const int height = imageHeight();
  if (width <= 0 || height <= 0)
    return false;
  // An image of 6000 by 4000 has rows of 18000 bytes and 72,000,000 bytes in all with one byte per
  // sample, and twice that with two.
  const std::size_t stride = static_cast<std::size_t>(width) * 3 * sampleBytes;
  const std::size_t size = stride * static_cast<std::size_t>(height);
  // The old size is worked out from the descriptor before its fields are overwritten below.
  // channels[0] must be the start of the new[] block, since that pointer is what gets deleted.
  const std::size_t existing =
      out.channels[0] != nullptr && out.stride > 0 && out.height > 0
          ? static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(out.height)
          : 0;
  std::uint8_t *block = out.channels[0];
  if (existing < size) {
    // The old block goes first, so that two large blocks never exist together, and the pointers
    // are cleared so that a failed allocation leaves none dangling.
    delete[] block;
    out.channels[0] = out.channels[1] = out.channels[2] = nullptr;
    block = new (std::nothrow) std::uint8_t[size];
    if (block == nullptr)
      return false;
    adviseHugePages(block, size);
  }
  out.depth = settings.outputDepth == 1 ? 1 : 0;
  out.width = width;
  out.height = height;
  out.stride = static_cast<int>(stride);
  out.pixelStep = 3 * sampleBytes;
  out.hasAlpha = false;
  out.swapRB = false;
  out.channels[0] = block;
  // The samples are interleaved: with two bytes each, green starts at byte 2, blue at byte 4, and
  // the next pixel at byte 6.
  out.channels[1] = block + sampleBytes;
  out.channels[2] = block + 2 * sampleBytes;

  // Describes the same layout to the library, which writes straight into the block; the fields not
  // set here are zero.
  rawDeliveryRecord record{};
  record.rowBytes = static_cast<std::int32_t>(stride);
  record.pixelBytes = 3 * sampleBytes;
  record.rows = height;
  record.red = out.channels[0];
  record.green = out.channels[1];
  record.blue = out.channels[2];
  record.bitsPerSample = 8 * sampleBytes;
  auto deliver = entry<RavliskDeliverImage>("ravliskDeliverImage");
  if (deliver == nullptr || !deliver(m_file, &record)) {
    releaseRawImage(out);
    return false;
  }
  std::printf("ravlisk Deliver OK\n");

  // With 129 the caller supplied tint and temperature itself, so there is nothing to read back.
  if (settings.whiteBalance != 129) {
    if (auto getWb = entry<RavliskGetWB>("ravliskGetWB")) {
      std::uint8_t valid = 0;
      int mode = settings.whiteBalance;
      int tint = settings.tint;
      int temperature = settings.temperature;
      getWb(m_file, &valid, &mode, &tint, &temperature);
      // The values are taken if the library marks them valid or the caller's own code is 0. Only
      // tint and temperature change; the caller's white balance code stays.
      if ((valid != 0 || caller.whiteBalance == 0) && mode != 129) {
        caller.tint = tint;
        caller.temperature = temperature;
      }
    }
  }
  return true;
}

// Deleting a null block does nothing, and the reset keeps a second call from freeing the same
// block again.
void releaseRawImage(ImageDescriptor &image) {
  delete[] image.channels[0];
  image = ImageDescriptor();
}

bool loadRawThumbnail(const std::string &pathUtf8, int size, void *module, ImageDescriptor &out,
                      int &orientation) {
  VTLRawEngine engine(module);
  if (!engine.initWithFile(pathUtf8))
    return false;
  int iso = -1;
  std::uint8_t noFlash = 0;
  // Presets the value for a file without an orientation item; the result of the call below can
  // therefore be ignored.
  int fileOrientation = 1;
  engine.isoAndOrientation(iso, noFlash, fileOrientation);
  VTLRAWParams settings;
  engine.thumbnailSettings(settings);
  settings.lensCorrection = false;
  // Size 500 still takes the thumbnail path and 501 the preview. The preview does not use the
  // size, so its image may be larger than asked.
  if (!engine.develop(size > 500 ? kRawDevelopPreview : kRawDevelopThumbnail, size, out, settings))
    return false;
  // Values outside 1 to 8 are replaced by 1, and the caller's variable is written only on success.
  orientation = fileOrientation >= 1 && fileOrientation <= 8 ? fileOrientation : 1;
  return true;
}
