#pragma once

#include <string>
#include <vector>

// The inputs the network tests share with scripts/face-reference.js: its generated pattern, and the face
// crops of data/ (112 x 112 x 3 bytes, R G B).
std::vector<float> NetworkPattern(int side);
std::vector<float> NetworkCrop(const std::string &name);
