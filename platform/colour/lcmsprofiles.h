#pragma once

// Included only by the colour layer's own sources, so that no LittleCMS type reaches its users.

#include <lcms2.h>

#include "platform/colour/colourprofile.h"

// LittleCMS handles of the same profiles, or of the colour space a reference names; null on failure.
// The caller closes them with cmsCloseProfile.
cmsHPROFILE openAdobeRgbProfile();
cmsHPROFILE openProPhotoProfile();
cmsHPROFILE openColourProfile(const ColourProfileRef &ref);
