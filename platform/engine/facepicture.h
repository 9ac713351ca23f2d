#pragma once

#include <cstdint>
#include <vector>

#include "faceengine/kit/beautyimage.h"
#include "platform/base/defaultinitallocator.h"
#include "platform/base/imagedescriptor.h"

// The bytes of a face picture: sized, then written in full.
using FacePictureBytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

// The face engine's picture of a platform picture: planar Y, Cb, Cr 4:2:0 in one buffer (Y with stride
// width, then Cb and Cr with stride (width + 1) / 2), by the 8-bit BT.601 video-range rule; chroma is
// taken from the even row and column of each 2 x 2 block. 16-bit pictures give their high bytes;
// blueFirst tells whether a pixel's first sample is blue. False for an empty or unsupported picture.
bool makeFacePicture(const ImageDescriptor &source, bool blueFirst, FacePictureBytes &pixels,
                     BeautyImage &picture);

// Writes a face picture back into the platform picture it was made from, rows firstRow and below, by the
// 8-bit BT.601 video-range rule (each pixel's own luma with its 2 x 2 block's chroma). A 16-bit sample
// whose high byte is unchanged keeps its low byte; any other becomes value x 256. False when the two do not
// match.
bool writeFacePictureBack(const BeautyImage &picture, const ImageDescriptor &target, bool blueFirst,
                          int firstRow);

// The same for the pixels that differ from made, the face picture as makeFacePicture made it (a pixel differs
// when its luma or its block's chroma does): every other pixel keeps its bytes, so what the face engine left
// as it was is not taken through 4:2:0. False also when made does not match.
bool writeChangedFacePixelsBack(const BeautyImage &picture, const BeautyImage &made,
                                const ImageDescriptor &target, bool blueFirst, int firstRow);

// The same against the face picture that makeFacePicture makes of target as it is, without a copy of it.
bool writeChangedFacePixelsBack(const BeautyImage &picture, const ImageDescriptor &target, bool blueFirst,
                                int firstRow);

// Adds to picture the changes from made to changed, three face pictures of one size as makeFacePicture
// makes them: a sample where changed differs from made moves by that difference (clamped to 0..255), every
// other sample keeps its value. False, with picture untouched, when the three do not match.
bool addFacePictureChanges(BeautyImage &picture, const BeautyImage &made, const BeautyImage &changed);

// The same with made the face picture that makeFacePicture makes of source, without a copy of it.
bool addFacePictureChanges(BeautyImage &picture, const ImageDescriptor &source, bool blueFirst,
                           const BeautyImage &changed);

// Chroma row y (of (height + 1) / 2) of the face picture that makeFacePicture makes of source, into cb
// and cr, (width + 1) / 2 samples each. False, writing nothing, as makeFacePicture or for a row outside.
bool readFaceChromaRow(const ImageDescriptor &source, bool blueFirst, int y, std::uint8_t *cb,
                       std::uint8_t *cr);

// The face picture of source scaled to maxSide pixels on its longer side, as Beauty_ImageScaleToMaxSide
// scales the picture that makeFacePicture makes (nearest samples; strides width and (width + 1) / 2), made
// from the pixels it samples alone. False as makeFacePicture.
bool makeScaledFacePicture(const ImageDescriptor &source, bool blueFirst, std::uint32_t maxSide,
                           FacePictureBytes &pixels, BeautyImage &picture);

// The luma that makeFacePicture gives the pixels x..x + width - 1 of rows y..y + height - 1 of source,
// into rows of width bytes at out. False, writing nothing, for a region outside source.
bool readFaceLuma(const ImageDescriptor &source, bool blueFirst, int x, int y, int width, int height,
                  std::uint8_t *out);
