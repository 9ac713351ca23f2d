#pragma once

namespace vtlengine {

// Keeps OpenCV's calls on the thread that makes them. The engines call OpenCV from their own workers,
// which already share out its work (a cascade search by window sizes), so OpenCV's own pool would only
// add a standing thread per processor that competes with the engines' budget. The setting is the
// process's: called where an engine starts, before its first OpenCV call; once it holds, calling again
// changes nothing.
void keepOpenCvOnCallingThreads();

} // namespace vtlengine
