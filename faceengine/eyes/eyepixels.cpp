/*
 * Turns an image's pixel format into the offsets, steps and chroma subsampling with which the
 * sample accessors compute addresses, and refuses images whose needed planes are missing.
 */
#include "faceengine/eyes/eyepixels.h"

bool Beauty_EyePixels(const BeautyImage *image, EyePixels *p) {
  if (!Beauty_ImageIsValid(image) || !image->planes[0].data)
    return false;
  *p = EyePixels{image, 0, 1, 1, 1, false, false};
  switch (image->format) {
  case BeautyFormat_Planar444:
    break;
  case BeautyFormat_Planar422:
    p->across = 2;
    break;
  case BeautyFormat_Planar420:
    p->across = p->down = 2;
    break;
  case BeautyFormat_SemiPlanar420:
    p->across = p->down = 2;
    p->semiPlanar = true;
    break;
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
    p->across = 2;
    p->packed = true;
    p->lumaStep = 2;
    p->lumaOffset = image->format == BeautyFormat_CbYCrY ? 1 : 0;
    return true;
  default:
    return false;
  }
  // Semi-planar images interleave Cb and Cr in plane 1, so plane 2 is not required of them.
  const int planes = p->semiPlanar ? 2 : 3;
  for (int i = 1; i < planes; ++i)
    if (!image->planes[i].data)
      return false;
  return true;
}
