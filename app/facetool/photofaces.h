#pragma once

#include <string>

#include "app/facetool/facereport.h"

// Finds the faces of a photo as the programs do: the platform's reader gives the upright photo, and the
// platform's face adapter detects and analyses its faces with the eye search of the plug-in folder.
// With withAnalysis each face also carries what the engine's face analysis kept of it. False, with a
// one-line reason, when the photo cannot be read.
bool findPhotoFaces(const std::string &pathUtf8, const std::string &pluginFolder, bool withAnalysis,
                    FaceReport &report, std::string &error);
