#pragma once

// Progress of an asynchronous correction: (current, total). A current count at or above the total is
// the last report of a request: (total, total) when a new result is ready, (total + 1, total) when
// nothing new was computed. Answering true asks the correction to stop.
using VTLProgressCallback = bool (*)(unsigned current, unsigned total, void *context);
