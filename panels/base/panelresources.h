#pragma once

// Registers the panels' embedded pictures (and the help icons they share with the preset views); safe
// to call more than once.
void ensurePanelResources();
