#include "environment/displayprobe.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

struct XcbConnection;

} // namespace

bool xDisplayReachable(const char *display) {
  if (display == nullptr || *display == '\0')
    return false;
  // Loaded, not linked: the window system plug-in uses the same library, and without it Qt has no X
  // platform either.
  void *library = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr)
    return false;
  using Connect = XcbConnection *(*)(const char *, int *);
  using HasError = int (*)(XcbConnection *);
  using Disconnect = void (*)(XcbConnection *);
  const auto connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
  bool reachable = false;
  if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
    int screen = 0;
    // A failed connection is an error object that still has to be given back.
    XcbConnection *connection = connect(display, &screen);
    if (connection != nullptr) {
      reachable = hasError(connection) == 0;
      disconnect(connection);
    }
  }
  ::dlclose(library);
  return reachable;
}

bool displayAvailable() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return true;
  const QByteArray display = qgetenv("DISPLAY");
  return xDisplayReachable(display.constData());
}
