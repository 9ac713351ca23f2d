#pragma once

#include "platform/colour/colourprofile.h"

// RGB profiles built by LittleCMS, serialised to ICC bytes. Empty on failure.
ProfileBytes makeSrgbProfile();
// Adobe RGB (1998) compatible: D65 white, Adobe primaries, gamma 563/256.
ProfileBytes makeAdobeRgbProfile();
// ProPhoto RGB: ROMM primaries, D50 white, gamma 1.8.
ProfileBytes makeProPhotoProfile();
