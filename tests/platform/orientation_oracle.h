#pragma once

// Source coordinates of the upright pixel (dx, dy) of a w x h stored picture for each EXIF orientation,
// from the tag's meaning.
inline void uprightSource(int code, int w, int h, int dx, int dy, int &sx, int &sy) {
  switch (code) {
  case 2:
    sx = w - 1 - dx;
    sy = dy;
    break;
  case 3:
    sx = w - 1 - dx;
    sy = h - 1 - dy;
    break;
  case 4:
    sx = dx;
    sy = h - 1 - dy;
    break;
  case 5:
    sx = dy;
    sy = dx;
    break;
  case 6:
    sx = dy;
    sy = h - 1 - dx;
    break;
  case 7:
    sx = w - 1 - dy;
    sy = h - 1 - dx;
    break;
  case 8:
    sx = w - 1 - dy;
    sy = dx;
    break;
  default:
    sx = dx;
    sy = dy;
    break;
  }
}
