#pragma once

// Registers the preset browser's pictures and style sheets (":/Style/..."); safe to call more than once.
void initPresetViewResources();
