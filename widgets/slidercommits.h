#pragma once

#include <functional>

class QObject;
class SliderWrapper;
class SpinBoxWrapper;

// A user's slider and spin-box steps reach the panel's commit from the event loop, once the paired
// control has followed. The panel marks every place where it sets its controls itself with a
// `ControlsUpdate`: steps still waiting are committed first, so that no refill from the photo throws a
// step away, and what the controls report meanwhile is the photo's value, which is never committed back.
// An owner that hands a panel the photo's values commits the waiting steps before it reads them.
class SliderCommits {
public:
  using Commit = std::function<void(int value, bool moving)>;

  // Waiting steps are posted to the context and dropped with it.
  explicit SliderCommits(QObject *context);
  ~SliderCommits();
  SliderCommits(const SliderCommits &) = delete;
  SliderCommits &operator=(const SliderCommits &) = delete;

  void watch(SliderWrapper *slider, Commit commit);
  void watch(SpinBoxWrapper *spin, Commit commit);

  // Every waiting step of every panel, in the order they were made, now.
  static void commitPending();

private:
  friend class ControlsUpdate;
  void take(const Commit &commit, int value, bool moving);

  QObject *m_context;
  int m_updateDepth = 0;
  // Updates begun so far, so that an update learns whether committing made the owner refill the panel.
  unsigned long long m_updatesBegun = 0;
};

// While one lives, the panel sets its own controls.
class ControlsUpdate {
public:
  explicit ControlsUpdate(SliderCommits &commits);
  ~ControlsUpdate();
  ControlsUpdate(const ControlsUpdate &) = delete;
  ControlsUpdate &operator=(const ControlsUpdate &) = delete;

  // Committing the waiting steps made the owner refill the panel with the photo's newer values: the
  // values this update was handed are older than those and must not be shown.
  bool superseded() const { return m_superseded; }

private:
  SliderCommits &m_commits;
  bool m_superseded = false;
};
