#pragma once

#include "engines/correction/engineprofile.h"

namespace vtlengine {

// How far whites that clipped in every channel deny a cast at (u, v) (0..1). The camera rendered them
// white (a window, a lamp's glare), so the brightest colours just short of clipping show how it balanced
// the light: where those lie clearly nearer neutral than the cast, the lean of the grey surfaces is the
// scene's own light. A light laid over the picture leaves no white clipped in every channel: some
// channel's share of it falls below white. 0 where some channel did not clip, or where the whites
// clipped so widely that nothing short of clipping is left to tell.
float clippedWhitesDenial(const ProfileStats &stats, double u, double v);

// How far a red top that clipped can be a white's under a warm light at (u, v) that the channel tops
// give (0..1). Towards warm light red rises about 0.7 times as far as blue falls; a clipped red only bounds
// its rise, so where the bound alone already rises well past the blue's fall, red clipped on a surface
// more saturated than any light leaves (an orange cloth, a red car), not on a white. 1 where red did not
// clip.
float redTopOfALight(const ProfileStats &stats, double u, double v);

} // namespace vtlengine
