#pragma once

#include <string>

#include "faceengine/detector/eyelocation.h"

// The face detector's eye search from the module of the plug-in folder; null (said on the log) when
// the module is missing or broken. The module stays loaded: the detector keeps calling into it.
FaceDetectorEyeSearch loadEyeSearchModule(const std::string &pluginFolder);

// Loads the module once per process and makes it the detector's eye search; without it, faces get no
// eye boxes. False when it could not be loaded.
bool installEyeSearchModule(const std::string &pluginFolder);
