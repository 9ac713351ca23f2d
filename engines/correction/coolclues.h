#pragma once

#include "engines/correction/engineprofile.h"

namespace vtlengine {

// How surely the whites that clipped were white surfaces whose red a light laid over the photo then
// lowered (0..1), from the red channel's top `redTop` (encoded). Whites clipped in every channel keep one
// red level all over once a cool light dims their red, while their green and blue stay clipped; a clipped
// sky's red varies across it.
float whitesDimmedInRed(const ProfileStats &stats, float redTop);

// How far the faces' skin says that a cool light at (u, v) lies over the picture (0..1). Skin of every
// complexion lies well on the warm side of neutral under a white light, its red far above its blue; a cool
// light carries it toward neutral, nearer than a good photo's skin lies. Skin that near neutral, which
// taking the light back brings into the band where skin lies, confirms the light. 0 without faces.
float skinConfirmsCool(const ProfileStats &stats, double u, double v);

// Where the faces' skin lies across the band of skin chroma, as a tint between green and magenta (magenta
// above 0), and how far its reading is to be trusted (0..1; 0 without faces). Skin of every complexion lies on
// a band along the daylight line, from pale to dark and sallow to ruddy; a light along that line moves it
// along the band, a green or magenta tint across it.
float skinAcrossBand(const ProfileStats &stats, double *tint);

} // namespace vtlengine
