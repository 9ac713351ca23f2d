#pragma once

// Whether Qt's default platform will find a screen: QT_QPA_PLATFORM names a platform (the user's own
// choice, taken as it is), or DISPLAY names an X server that accepts a connection. A set DISPLAY whose
// server is gone, or a WAYLAND_DISPLAY alone (Qt 5 starts on X unless told otherwise), is no display:
// the window system plug-in would end the process when the application object is built.
bool displayAvailable();

// Whether an X server accepts a connection on the display named (empty: none is tried).
bool xDisplayReachable(const char *display);
