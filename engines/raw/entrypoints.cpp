// The C entry points of "ravlisksdk.so". A file handle is the address of its RawFile; every entry
// point refuses a zero handle. No exception leaves the library.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engines/api/ravliskrecords.h"
#include "engines/raw/rawfile.h"

#define RAVLISK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// No table of handles is kept: the number is the pointer itself, so a handle must not be used
// again after ravliskCloseFile.
RawFile *fileOf(RavliskFile handle) {
  return reinterpret_cast<RawFile *>(static_cast<std::uintptr_t>(handle));
}

// Copied with malloc, terminating zero included, because the release functions below hand the text
// to free. Null when memory runs out.
char *copyText(const std::string &text) {
  char *copy = static_cast<char *>(std::malloc(text.size() + 1));
  if (copy != nullptr)
    std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Runs body and returns failure instead when anything is thrown. Both have the type body returns,
// so a lambda that returns a pointer in one place and nullptr or 0 in another must spell out its
// return type.
template <typename Body> auto guarded(Body body, decltype(body()) failure) -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

} // namespace

RAVLISK_EXPORT int ravliskInitLibraryExW(const char *, const char *, const char *, void *) {
  return 1;
}

RAVLISK_EXPORT void ravliskTerminateLibrary() {}

RAVLISK_EXPORT int ravliskHandlesFileW(const char *path) {
  if (path == nullptr)
    return 0;
  return guarded([&] { return RawFile::handles(path) ? 1 : 0; }, 0);
}

RAVLISK_EXPORT RavliskFile ravliskOpenFileW(const char *path) {
  if (path == nullptr)
    return 0;
  return guarded(
      [&]() -> RavliskFile {
        std::unique_ptr<RawFile> file = RawFile::open(path);
        // release passes ownership to the caller, who ends it with ravliskCloseFile. A null from
        // open becomes handle 0.
        return file ? static_cast<RavliskFile>(reinterpret_cast<std::uintptr_t>(file.release())) : 0;
      },
      0);
}

// Deleting a null pointer does nothing, so a zero handle needs no check here.
RAVLISK_EXPORT void ravliskCloseFile(RavliskFile handle) {
  delete fileOf(handle);
}

RAVLISK_EXPORT int ravliskGetExifCount(RavliskFile handle) {
  return handle ? static_cast<int>(fileOf(handle)->exif().entries.size()) : 0;
}

// Gives -1 when there are no items, the same end mark ravliskGetExif returns, so a caller can loop
// from here until it sees -1.
RAVLISK_EXPORT int ravliskGetFirstExifIndex(RavliskFile handle) {
  return handle && !fileOf(handle)->exif().entries.empty() ? 0 : -1;
}

// Fills item from entry index and returns the index of the next entry, or -1 after the last: with
// three entries the calls return 1, 2 and -1. A refused call also returns -1, but leaves item
// untouched.
RAVLISK_EXPORT int ravliskGetExif(RavliskFile handle, int index, rawExifItem *item) {
  if (!handle || item == nullptr || index < 0)
    return -1;
  const auto &entries = fileOf(handle)->exif().entries;
  if (static_cast<std::size_t>(index) >= entries.size())
    return -1;
  const ExifEntry &entry = entries[static_cast<std::size_t>(index)];
  // Overwrites what the struct held without freeing it, so an item used again for the next index
  // must go through ravliskReleaseTagItem first.
  std::memset(item, 0, sizeof *item);
  item->type = entry.type;
  // The name is static text and is not copied; only text has to be released.
  item->name = entry.name;
  item->text = entry.type == kRawExifText ? copyText(entry.text) : nullptr;
  item->intValue = entry.intValue;
  // An integer item gives its value as a real too, 400 as 400.0.
  item->realValue = entry.type == kRawExifReal ? entry.realValue : static_cast<float>(entry.intValue);
  item->numerator = entry.numerator;
  item->denominator = entry.denominator;
  return static_cast<std::size_t>(index) + 1 < entries.size() ? index + 1 : -1;
}

// Frees the text ravliskGetExif copied. Clearing the pointer makes a second release of the same
// item harmless; the struct itself stays the caller's.
RAVLISK_EXPORT void ravliskReleaseTagItem(rawExifItem *item) {
  if (item == nullptr)
    return;
  std::free(const_cast<char *>(item->text));
  item->text = nullptr;
}

RAVLISK_EXPORT int ravliskGetFinalWidth(RavliskFile handle) {
  return handle ? fileOf(handle)->fullWidth() : 0;
}

RAVLISK_EXPORT int ravliskGetFinalHeight(RavliskFile handle) {
  return handle ? fileOf(handle)->fullHeight() : 0;
}

RAVLISK_EXPORT int ravliskGetImageWidth(RavliskFile handle) {
  return handle ? fileOf(handle)->preparedWidth() : 0;
}

RAVLISK_EXPORT int ravliskGetImageHeight(RavliskFile handle) {
  return handle ? fileOf(handle)->preparedHeight() : 0;
}

// The caller releases the record with ravliskDestroyLensInfo. A name that could not be copied is
// null while the rest of the record still stands.
RAVLISK_EXPORT rawLensInfo *ravliskGetLensInfo(RavliskFile handle) {
  if (!handle)
    return nullptr;
  return guarded(
      [&]() -> rawLensInfo * {
        rawLensInfo *info = static_cast<rawLensInfo *>(std::calloc(1, sizeof(rawLensInfo)));
        if (info == nullptr)
          return nullptr;
        RawFile *file = fileOf(handle);
        info->make = copyText(file->make());
        info->model = copyText(file->model());
        info->lens = copyText(file->lens());
        return info;
      },
      nullptr);
}

RAVLISK_EXPORT void ravliskDestroyLensInfo(rawLensInfo *info) {
  if (info == nullptr)
    return;
  // The names go first because their pointers are read from the record; free accepts null for a
  // name that was not copied.
  std::free(info->make);
  std::free(info->model);
  std::free(info->lens);
  std::free(info);
}

// Defines one exported setter, which only stores the value in the named settings field and does
// nothing for a zero handle.
#define RAVLISK_SETTER(name, type, field)                                                                    \
  RAVLISK_EXPORT void name(RavliskFile handle, type value) {                                                 \
    if (handle)                                                                                              \
      fileOf(handle)->settings().field = value;                                                              \
  }

RAVLISK_SETTER(ravliskSetLensCorrectionEnabled, int, lensCorrection)
RAVLISK_SETTER(ravliskSetBlacks, double, blacks)
RAVLISK_SETTER(ravliskSetExposure, float, exposure)
RAVLISK_SETTER(ravliskSetHighlights, int, highlights)
RAVLISK_SETTER(ravliskSetHighlightRange, int, highlightRange)
RAVLISK_SETTER(ravliskSetFillLight, double, fillLight)
RAVLISK_SETTER(ravliskSetFillRange, double, fillRange)
RAVLISK_SETTER(ravliskSetContrast, int, contrast)
RAVLISK_SETTER(ravliskSetSharpen, int, sharpen)
RAVLISK_SETTER(ravliskSetWB, int, whiteBalance)
RAVLISK_SETTER(ravliskSetProfile, int, profile)

RAVLISK_EXPORT void ravliskSetCustomWB(RavliskFile handle, int red, int blue) {
  if (!handle)
    return;
  fileOf(handle)->settings().customRed = red;
  fileOf(handle)->settings().customBlue = blue;
}

// Tint comes before temperature, as in ravliskGetWB. Both are int, so swapped arguments would
// compile unnoticed.
RAVLISK_EXPORT void ravliskSetWB_Tint_and_Temperature(RavliskFile handle, int tint, int temperature) {
  if (!handle)
    return;
  fileOf(handle)->settings().tint = tint;
  fileOf(handle)->settings().temperature = temperature;
}

RAVLISK_EXPORT int ravliskPrepareFinalImage(RavliskFile handle) {
  // The && binds tighter than ?:, so a zero handle, a false result and an exception all give 0,
  // and fileOf is not reached without a handle.
  return handle && guarded([&] { return fileOf(handle)->prepareFinal(); }, false) ? 1 : 0;
}

RAVLISK_EXPORT int ravliskPreparePreviewImage(RavliskFile handle, int highQuality) {
  return handle && guarded([&] { return fileOf(handle)->preparePreview(highQuality != 0); }, false) ? 1 : 0;
}

RAVLISK_EXPORT int ravliskPrepareThumbnailImage(RavliskFile handle, int useEmbedded, int size) {
  return handle && guarded([&] { return fileOf(handle)->prepareThumbnail(useEmbedded != 0, size); }, false)
             ? 1
             : 0;
}

RAVLISK_EXPORT int ravliskDeliverImage(RavliskFile handle, const rawDeliveryRecord *record) {
  if (!handle || record == nullptr)
    return 0;
  return guarded(
             [&] {
               return fileOf(handle)->deliver(record->red, record->green, record->blue, record->pixelBytes,
                                              record->rowBytes, record->rows, record->bitsPerSample);
             },
             false)
             ? 1
             : 0;
}

// Each out pointer may be null. With a zero handle only valid is written; otherwise mode is
// written too, and tint and temperature only when the white balance is known.
RAVLISK_EXPORT void ravliskGetWB(RavliskFile handle, std::uint8_t *valid, int *mode, int *tint,
                                 int *temperature) {
  if (valid != nullptr)
    *valid = 0;
  if (!handle)
    return;
  int reportedMode = 0;
  double kelvin = 0, green = 0;
  const bool known =
      guarded([&] { return fileOf(handle)->whiteBalance(reportedMode, kelvin, green); }, false);
  // Reported even when whiteBalance returned false or threw: it is then what was set before that,
  // or 0.
  if (mode != nullptr)
    *mode = reportedMode;
  if (!known)
    return;
  if (valid != nullptr)
    *valid = 1;
  if (tint != nullptr)
    *tint = static_cast<int>(std::lround(green));
  // Rounds to the nearest whole number, where a plain cast would cut: 5499.6 gives 5500, not 5499.
  if (temperature != nullptr)
    *temperature = static_cast<int>(std::lround(kelvin));
}
