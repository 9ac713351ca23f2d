#pragma once

// The records and C entry points of the RAW development library "ravlisksdk.so". Header-only: the
// platform binding and the library itself both build against it. Paths are UTF-8.

#include <cstddef>
#include <cstdint>

#define VTL_RAW_LIBRARY_FILE "ravlisksdk.so"

// One EXIF item. The last 8 bytes carry the exact rational of rational items (denominator 0 when the
// item has none), so that short exposure times survive the float.
struct rawExifItem {
  std::int32_t type; // 1 integer, 2 text, 3 real
  std::int32_t reserved;
  const char *name;
  const char *text;
  std::int32_t intValue;
  float realValue;
  std::int32_t numerator;
  std::uint32_t denominator;
};
static_assert(sizeof(rawExifItem) == 40, "rawExifItem is 40 bytes");
static_assert(offsetof(rawExifItem, name) == 8 && offsetof(rawExifItem, text) == 16 &&
                  offsetof(rawExifItem, intValue) == 24 && offsetof(rawExifItem, realValue) == 28 &&
                  offsetof(rawExifItem, numerator) == 32,
              "rawExifItem layout");

enum : std::int32_t { kRawExifInteger = 1, kRawExifText = 2, kRawExifReal = 3 };

struct rawLensInfo {
  char *make;
  char *model;
  char *lens;
  std::int64_t unused[4];
};
static_assert(sizeof(rawLensInfo) == 56, "rawLensInfo layout");

struct rawDeliveryRecord {
  std::int32_t rowBytes;
  std::int32_t pixelBytes;
  std::int32_t zero;
  std::int32_t rows;
  std::uint8_t *red;
  std::uint8_t *green;
  std::uint8_t *blue;
  std::int32_t bitsPerSample;
  std::int32_t padding;
};
static_assert(sizeof(rawDeliveryRecord) == 48 && offsetof(rawDeliveryRecord, red) == 16 &&
                  offsetof(rawDeliveryRecord, bitsPerSample) == 40,
              "rawDeliveryRecord layout");

typedef std::uint64_t RavliskFile;

extern "C" {
typedef int (*RavliskInitLibraryExW)(const char *supportFolder, const char *engineFolder,
                                     const char *engineFolder2, void *context);
typedef void (*RavliskTerminateLibrary)();
typedef int (*RavliskHandlesFileW)(const char *path);
typedef RavliskFile (*RavliskOpenFileW)(const char *path);
typedef void (*RavliskCloseFile)(RavliskFile file);
typedef int (*RavliskGetInt)(RavliskFile file);
typedef int (*RavliskGetExif)(RavliskFile file, int index, rawExifItem *item);
typedef void (*RavliskReleaseTagItem)(rawExifItem *item);
typedef rawLensInfo *(*RavliskGetLensInfo)(RavliskFile file);
typedef void (*RavliskDestroyLensInfo)(rawLensInfo *info);
typedef void (*RavliskSetInt)(RavliskFile file, int value);
typedef void (*RavliskSetFloat)(RavliskFile file, float value);
typedef void (*RavliskSetDouble)(RavliskFile file, double value);
typedef void (*RavliskSetIntPair)(RavliskFile file, int first, int second);
typedef int (*RavliskPreparePreviewImage)(RavliskFile file, int highQuality);
typedef int (*RavliskPrepareThumbnailImage)(RavliskFile file, int useEmbedded, int size);
typedef int (*RavliskDeliverImage)(RavliskFile file, const rawDeliveryRecord *record);
typedef void (*RavliskGetWB)(RavliskFile file, std::uint8_t *valid, int *mode, int *tint, int *temperature);
}
