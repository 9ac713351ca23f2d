#pragma once

#include <QImage>

// The whites and blacks warnings of one preview image, as premultiplied overlays of its size. A pixel
// with a red, green or blue value of 254 or more is marked in the whites overlay: red, or cyan where
// the photo is itself strongly red so that the warning still shows. A pure black pixel is marked blue
// in the blacks overlay. Existing overlays of the right size are written in place.
void buildClippingOverlays(const QImage &source, QImage *whites, QImage *blacks);

// Whether a red warning would vanish against this photo colour.
bool isStronglyRed(QRgb colour);
