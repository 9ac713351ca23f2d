#pragma once

// Registers the RAW panels' embedded pictures (the gear of the RAW-open menu); safe to call more than once.
void ensureRawResources();
