#pragma once

#include <QObject>
#include <QTimer>

class LRMainWindow;

// For runs that nobody watches (the program's own process tests): answers every message box with Ok,
// from the start (the window's construction may ask already), and once the window's current photo has
// loaded or failed, presses Apply. Made only when the environment variable VANTELO_HOST_SCRIPTED_APPLY
// is set.
class ScriptedApply : public QObject {
  Q_OBJECT

public:
  ScriptedApply();
  // The window to apply in, once it is built.
  void setWindow(LRMainWindow *window) { m_window = window; }

  static bool wanted();

private:
  void step();

  LRMainWindow *m_window = nullptr;
  QTimer m_timer;
  bool m_applied = false;
};
