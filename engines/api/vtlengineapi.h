#pragma once

// The C edge of the correction engine libraries ("VanteloPro64.so", "VanteloPro64_AVX.so"):
// records that cross the edge and the types of the entry points, as the platform resolves them
// with dlsym. Every record is plain 32-bit little-endian data.

#include <cstddef>
#include <cstdint>

// The 252-byte apply block (engines/api/vtlcoreparam.h); only passed by pointer here.
struct VTLCOREPARAM;

extern "C" {

// The engine's image descriptor for VTL_Calc and VTL_Apply. format is the engine pixel-format
// code (0..7: depth, alpha and channel order); pixels are interleaved, stride in bytes.
struct VTL_ENGINE_IMAGE {
  std::int32_t width;
  std::int32_t height;
  std::int32_t stride;
  std::int32_t format;
  void *pixels;
};

// The opening of every profile that VTL_Calc returns; the engine's statistics follow it.
// status bit 0 (the int at byte 56) is set when the analysis failed; such a profile is still
// released with VTL_ReleaseProfile.
struct VTL_PROFILE_HEADER {
  std::uint32_t magic;         // VTL_PROFILE_MAGIC
  std::uint32_t size;          // bytes of the whole profile
  std::int32_t width;          // the analysed image
  std::int32_t height;
  std::int32_t measureWidth;   // the small copy the statistics were measured on
  std::int32_t measureHeight;
  std::int32_t faceCount;
  std::int32_t reserved[7];
  std::int32_t status;         // byte 56
};

// One face of the engine's own face list. Rectangles (x, y, width, height) are in pixels of the
// small copy whose width is measureWidth (int 31); the platform rescales them by
// analysed width / measureWidth. eyeScore (int 21) and faceScore (int 26) run 0..100; above 50 the
// eyes, respectively the face, were found with confidence.
struct VTL_FAE_FACE {
  std::int32_t face[4];        // ints 0..3
  std::int32_t leftEye[4];     // ints 4..7 (the eye on the left of the picture)
  std::int32_t rightEye[4];    // ints 8..11
  std::int32_t measureHeight;  // int 12
  std::int32_t profileView;    // int 13: 1 when the face was found by the profile-face detector
  std::int32_t reserved1[7];   // ints 14..20
  std::int32_t eyeScore;       // int 21
  std::int32_t reserved2[4];   // ints 22..25
  std::int32_t faceScore;      // int 26
  std::int32_t reserved3[4];   // ints 27..30
  std::int32_t measureWidth;   // int 31
};

static_assert(offsetof(VTL_ENGINE_IMAGE, format) == 12 && offsetof(VTL_ENGINE_IMAGE, pixels) == 16 &&
                  sizeof(VTL_ENGINE_IMAGE) == 24,
              "engine image descriptor layout");
static_assert(offsetof(VTL_PROFILE_HEADER, faceCount) == 24 && offsetof(VTL_PROFILE_HEADER, status) == 56 &&
                  sizeof(VTL_PROFILE_HEADER) == 60,
              "profile header layout");
static_assert(offsetof(VTL_FAE_FACE, eyeScore) == 21 * 4 && offsetof(VTL_FAE_FACE, faceScore) == 26 * 4 &&
                  offsetof(VTL_FAE_FACE, measureWidth) == 31 * 4 && sizeof(VTL_FAE_FACE) == 32 * 4,
              "engine face record layout");

typedef void *VTL_ENGINE;

typedef VTL_ENGINE (*VTL_CreateEngine_t)(void);
// Host filter record of a plug-in host; this system always passes null.
typedef void (*VTL_SetFilterRecord_t)(void *filterRecord);
// (image, null, engine, feature mask 1, -1, null, null, null, 0) -> profile, never null.
typedef VTL_PROFILE_HEADER *(*VTL_Calc_t)(const VTL_ENGINE_IMAGE *image, const void *reserved1,
                                          VTL_ENGINE engine, int featureMask, int reserved2,
                                          void *reserved3, void *reserved4, void *reserved5,
                                          int reserved6);
typedef int (*VTL_FAEFaceCount_t)(const VTL_PROFILE_HEADER *profile);
// (profile, null) -> first face; (profile, previous) -> next; null at the end.
typedef const VTL_FAE_FACE *(*VTL_EnumFAEFaceRect_t)(const VTL_PROFILE_HEADER *profile,
                                                     const VTL_FAE_FACE *previous);
// tintMode: 0 aggressive, 1 default, 2 conservative, 3 strongest.
typedef bool (*VTL_AbnormalTintDetected_t)(const VTL_PROFILE_HEADER *profile, int tintMode);
// (image, engine, profile, 252-byte block, null, 100, null) -> 0 when done; the block's
// iStrength (byte 28) then holds the strength used.
typedef int (*VTL_Apply_t)(const VTL_ENGINE_IMAGE *image, VTL_ENGINE engine,
                           const VTL_PROFILE_HEADER *profile, VTLCOREPARAM *params,
                           void *reserved1, int percent, void *reserved2);
typedef void (*VTL_SetSingleThreadedEngine_t)(VTL_ENGINE engine, bool singleThreaded);
typedef void (*VTL_ReleaseProfile_t)(VTL_PROFILE_HEADER *profile);
typedef void (*VTL_DestroyEngine_t)(VTL_ENGINE engine);

} // extern "C"

constexpr std::uint32_t VTL_PROFILE_MAGIC = 0x50544C56u; // "VLTP"
constexpr std::int32_t VTL_PROFILE_FAILED = 1;           // status bit 0

// File names in the plug-in folder.
constexpr const char *VTL_ENGINE_FILE = "VanteloPro64.so";
constexpr const char *VTL_ENGINE_AVX_FILE = "VanteloPro64_AVX.so";
constexpr const char *VTL_FACE_FILE = "Face.so";

static_assert(sizeof(VTL_PROFILE_HEADER) == 60, "profile header layout");
static_assert(offsetof(VTL_PROFILE_HEADER, status) == 56, "failure flag at byte 56");
static_assert(sizeof(VTL_FAE_FACE) == 32 * 4, "face record is 32 ints");
static_assert(offsetof(VTL_FAE_FACE, eyeScore) == 21 * 4, "eye score is int 21");
static_assert(offsetof(VTL_FAE_FACE, faceScore) == 26 * 4, "face score is int 26");
static_assert(offsetof(VTL_FAE_FACE, measureWidth) == 31 * 4, "measured width is int 31");
static_assert(sizeof(VTL_ENGINE_IMAGE) == 24, "engine descriptor layout");
