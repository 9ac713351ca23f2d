#pragma once

#include "platform/io/exiftagrecord.h"

struct rawExifItem;

// Best approximation with a denominator of at most 1000 (continued fractions, the convergent or the
// last semiconvergent, whichever is closer); 0 and values below -2147483648 give 0/1.
ExifRational rationalFromFloat(double value);

// Converts an item by its name; unknown names are marked to be skipped. Rational items use the exact
// rational the library carries with them, so that 1/4000 s stays 1/4000.
void exifTagFromRawItem(const rawExifItem &item, exifTagRecord &out);
