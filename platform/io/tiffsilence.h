#pragma once

// Turns off libtiff's process-wide warning and error printing; failures are reported by return values.
void silenceTiffWarnings();
