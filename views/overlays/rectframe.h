#pragma once

#include <QRectF>

// A crop rectangle relative to the photo after its turn and flips: (0, 0, 1, 1) is the whole photo.
using RectFrame = QRectF;
