#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Blemish removal: per face, small spots whose red-difference chroma stands out from smooth skin are
// found on a reduced copy of the face's area and blended towards blurred, slightly brightened skin in
// the full-resolution photo. Every image of a call is its own, so calls on different libraries may
// run at the same time. 0 when at least one face was retouched and none failed, 97 when no face had
// anything to do, else the first failing face's status (-3, -4, -6).
FaceEngineStatus Beauty_RemoveBlemishes(BeautyLibrary *library);

// Every pixel of a grey image becomes (p - lo) * top / (hi - lo), or 0 when the image is flat.
void Beauty_StretchGray(BeautyImage *gray, std::int32_t top);

// The gain curves of the blemish blend: entry v = v * 256 / 251, 252 and 250 for Y, Cb and Cr, halves
// up, at most 255.
std::uint8_t Beauty_BlemishGain(int plane, std::uint8_t v);

// The rectangles of one face's blend: the grown region in photo pixels and the same region at 1/k.
struct BeautyBlemishBlend {
  BeautyRect region;
  std::int32_t k;
  // The weight map at 1/k (size region / k) and the smoothed planes (Y at the map's size, Cb and Cr
  // at the chroma size of the reduced region).
  const BeautyImage *map;
  const BeautyImage *smoothed[3];
};

// Blends the photo over the region through the map, plane by plane for the planar formats, chroma
// pairs for the semi-planar one and 4-byte groups for the packed ones. -4 for a region outside the
// photo, -6 for another format.
FaceEngineStatus Beauty_BlendBlemishes(BeautyImage *photo, const BeautyBlemishBlend *blend);
