#pragma once

#include <string>
#include <vector>

#include "engines/common/pixelaccess.h"
#include "engines/redeye/pupil.h"

namespace vtlredeye {

// Finds red pupils: red, round, saturated blobs inside the eyes of the faces that OpenCV's cascades
// find; when no face is found, a careful search of the whole picture that accepts only pairs of
// such blobs, alike in size and side by side at an eye distance, each ringed by colours that are
// not red. Pupils are in pixels of `image`.
std::vector<Pupil> findRedPupils(const vtlengine::ImageView &image, const std::string &cascadeDir);

} // namespace vtlredeye
