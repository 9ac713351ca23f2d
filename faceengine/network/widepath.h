#pragma once

// Whether this processor runs the layers' AVX2 and FMA paths. Each layer picks its path from this
// once; the paths agree to rounding (1e-5 relative at most).
bool Network_WidePathAvailable();
