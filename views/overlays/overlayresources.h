#pragma once

// Registers the overlays' embedded pictures; safe to call more than once.
void ensureOverlayResources();
