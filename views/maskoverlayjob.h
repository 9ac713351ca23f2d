#pragma once

#include <QFuture>
#include <QImage>
#include <QVector>

#include "document/vtlimage.h"

// Renders the masks of the image's two regional layers (layer 1 red, layer 2 blue) on the pool at
// priority 0. The parameters, the size and the platform are taken now, on the calling thread, so the
// job never reads the image's state while the window replaces it. Two null images when there is no
// image or no platform, or when the platform fails.
QFuture<QVector<QImage>> startMaskOverlayJob(const SharedVtlImage &image);
