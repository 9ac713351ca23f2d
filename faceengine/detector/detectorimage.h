#pragma once

#include <cstddef>
#include <cstdint>

// The caller's picture: one buffer, or planes given through an array at data or the plane fields.
struct FaceDetectorImage {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;
  std::int32_t stride;
  std::uint8_t format;
  std::uint8_t unused[7];
  const void *data;
  std::int32_t angle;
  std::int32_t unused2;
  const void *extra;
  std::int32_t stride0;
  const std::uint8_t *plane0;
  std::int32_t stride1;
  const std::uint8_t *plane1;
  std::int32_t stride2;
  const std::uint8_t *plane2;
};

static_assert(offsetof(FaceDetectorImage, data) == 24 && offsetof(FaceDetectorImage, extra) == 40 &&
                  offsetof(FaceDetectorImage, plane0) == 56 && offsetof(FaceDetectorImage, plane2) == 88 &&
                  sizeof(FaceDetectorImage) == 96,
              "the input record keeps the caller's layout");

// One of the detector's own planes; data equals buffer unless the plane borrows another buffer.
struct DetectorPlane {
  std::int32_t width;
  std::int32_t height;
  std::uint8_t allocated;
  std::uint8_t filled;
  std::int32_t greyOnly;
  std::uint8_t *data;
  std::uint8_t *buffer;
  std::uint8_t reserved[8];
};

struct DetectorRegion {
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
};

enum : int { FaceDetectorFormat_Count = 17 };

// Bits per pixel of the first plane, by format code 1..17 (entry 0 unused).
extern const std::uint8_t FaceDetector_FormatBits[18];

// Writes the working image (luma, then interleaved C1, C2 pairs at half resolution) for the region;
// place != 0 writes at the region's own position.
typedef void (*FaceDetectorConverter)(const FaceDetectorImage *source, const DetectorRegion *region,
                                      DetectorPlane *working, std::int32_t place);

extern const FaceDetectorConverter FaceDetector_Converters[18];

void FaceDetector_ConvertInputGray(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                   std::int32_t);
void FaceDetector_ConvertInputYuyv(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                   std::int32_t);
void FaceDetector_ConvertInputBgr24(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                    std::int32_t);
void FaceDetector_ConvertInputUyvy(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                   std::int32_t);
void FaceDetector_ConvertInputBgrx32(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                     std::int32_t);
void FaceDetector_ConvertInputRgb24(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                    std::int32_t);
void FaceDetector_ConvertInputSemiPlanar422(const FaceDetectorImage *, const DetectorRegion *,
                                            DetectorPlane *, std::int32_t);
void FaceDetector_ConvertInputPlanar422(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                        std::int32_t);
void FaceDetector_ConvertInputI420(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                   std::int32_t);
void FaceDetector_ConvertInputYuv444(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                     std::int32_t);
void FaceDetector_ConvertInputUyvyReversed(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                           std::int32_t);
void FaceDetector_ConvertInputNV12(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                   std::int32_t);
void FaceDetector_ConvertInputNV21(const FaceDetectorImage *, const DetectorRegion *, DetectorPlane *,
                                   std::int32_t);

// 0 when the record can be converted, else -4: sizes, format, strides and every plane its code reads.
std::int32_t FaceDetector_CheckInput(const FaceDetectorImage *image);
