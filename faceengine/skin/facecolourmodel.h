#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The colour model of one face and the small mask routines that the skin features share. Colours are
// sample values x 128; eigenvectors are unit vectors of length 128. Everything reads the library's
// skin working image (library->skin.workingImage) and keeps no state between calls.

struct BeautyFaceColourModel {
  // Means of Y, Cb, Cr (x 128).
  std::int32_t mean[3];
  // Column k is the unit eigenvector of the k-th eigenvalue, ascending (row-major, x 128).
  std::int32_t axes[9];
  std::int32_t eigenvalues[3];
  // Pixels at or below this luma never belong to the face.
  std::int32_t lumaFloor;
  // The two bounded columns and their distance bounds (x 128).
  std::int32_t boundedAxis[2];
  std::int32_t bound[2];
};

// Sets the skin chroma level and both skin-boundary offsets derived from it.
void Beauty_SetSkinChromaLevel(BeautyLibrary *library, std::int32_t level);

// Luma of a working-image pixel and the chroma sample that covers it (the even pixel's in 4:4:4).
struct BeautySkinSample {
  std::int32_t y, cb, cr;
};
// False for a format without a sampling rule.
bool Beauty_SampleWorkingPixel(const BeautyImage *image, std::uint32_t x, std::uint32_t y,
                               BeautySkinSample *out);

// The columns of the smallest and of the middle of three eigenvalues (ties resolved in a fixed order).
void Beauty_SmallestAndMiddleAxes(const std::int32_t eigenvalues[3], std::uint8_t *smallest,
                                  std::uint8_t *middle);

// Means and covariance (row-major YY, YCb, YCr, CbY, ..., CrCr; x 128) over a rectangle of the working
// image (even values). 0, -6 for a format without a statistics path, -4 for an empty rectangle or one
// outside the working image.
FaceEngineStatus Beauty_RegionColourStats(const BeautyLibrary *library, const BeautyRect *rect,
                                          std::int32_t mean[3], std::int32_t covariance[9]);

// The distance bound along column `axis` of the eigenvectors under which the skin extent class's
// percentile (998, 947 or 922 of 1024) of the rectangle's pixels lie. 0, -3, -6, -4 (empty rectangle).
FaceEngineStatus Beauty_AxisPercentileBound(const BeautyLibrary *library, const BeautyRect *rect,
                                            std::int32_t *bound, const std::int32_t axes[9],
                                            const std::int32_t mean[3], std::uint8_t axis);
// The same for a semi-planar 4:2:0 working image.
FaceEngineStatus Beauty_AxisPercentileBoundSemiPlanar(const BeautyLibrary *library, const BeautyRect *rect,
                                                      std::int32_t *bound, const std::int32_t axes[9],
                                                      const std::int32_t mean[3], std::uint8_t axis);

// A face colour model over statsRect: statistics, eigen-axes, luma floor (faceRect is the face at the
// working image's scale) and the bounds along the two given columns; an axis above 2 picks the columns of
// the smallest and the middle eigenvalue. 0 or the first failing status.
FaceEngineStatus Beauty_BuildFaceColourModel(const BeautyLibrary *library, const BeautyRect *statsRect,
                                             const BeautyRect *faceRect, std::uint8_t axis1,
                                             std::uint8_t axis2, BeautyFaceColourModel *model);

// The distance of a colour from the model's mean along column k (x 128, absolute).
std::int32_t Beauty_FaceColourDistance(const BeautyFaceColourModel *model, std::int32_t k, std::int32_t y,
                                       std::int32_t cb, std::int32_t cr);

// Whether a pixel of the given luma and covering chroma belongs to the face's colour.
bool Beauty_FaceColourContains(const BeautyFaceColourModel *model, std::int32_t y, std::int32_t cb,
                               std::int32_t cr);

// Value wherever the (2 radius + 1) square around a pixel holds a source pixel equal to it, else
// background (outside counts as background). Rows are width bytes; source may equal destination.
// 0, -4 bad arguments, -3 (destination untouched).
FaceEngineStatus Beauty_DilateValue(FaceAllocator *allocator, const std::uint8_t *source, std::int32_t width,
                                    std::int32_t height, std::uint8_t *destination, std::int32_t radius,
                                    std::uint8_t value, std::uint8_t background);

// The mouth box below two eye rectangles of a face rolled by the angle (any whole degrees), clamped to
// the image. An out width or height of 0 means no box.
void Beauty_MouthBoxFromEyes(const std::int32_t *imageWidth, const std::int32_t *imageHeight,
                             const BeautyRect *eyeA, const BeautyRect *eyeB, std::int32_t roll,
                             BeautyRect *out);

// Byte offset of a component (0 first luma of a pair, 1 Cb, 2 Cr, 3 second luma) in a packed group or
// a semi-planar chroma pair, by the start column's parity; 0 for other formats and components.
std::int32_t Beauty_PackedComponentOffset(std::int32_t component, std::int32_t column,
                                          BeautyPixelFormat format);

// Bilinear resize of an 8-bit grey image into the destination's size and buffer; -6 for a source that
// is not grey, -4 for missing buffers or sizes.
FaceEngineStatus Beauty_ResizeGrayBilinear(const BeautyImage *source, BeautyImage *destination);
