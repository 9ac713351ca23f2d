#include "widgets/slidercommits.h"

#include <deque>
#include <utility>

#include <QMetaObject>
#include <QObject>

#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

struct Step {
  const SliderCommits *owner;
  unsigned long long number;
  SliderCommits::Commit commit;
  int value;
  bool moving;
};

// One queue for every panel of the GUI thread, so that a flush keeps the user's order across panels.
std::deque<Step> &waitingSteps() {
  static std::deque<Step> steps;
  return steps;
}

unsigned long long lastStepNumber = 0;

void commitUpTo(unsigned long long number) {
  std::deque<Step> &steps = waitingSteps();
  while (!steps.empty() && steps.front().number <= number) {
    // Taken off first: the commit may refill panels, which commits whatever waits behind it.
    Step step = std::move(steps.front());
    steps.pop_front();
    step.commit(step.value, step.moving);
  }
}

} // namespace

SliderCommits::SliderCommits(QObject *context) : m_context(context) {}

SliderCommits::~SliderCommits() {
  std::deque<Step> &steps = waitingSteps();
  for (auto it = steps.begin(); it != steps.end();)
    it = it->owner == this ? steps.erase(it) : it + 1;
}

void SliderCommits::watch(SliderWrapper *slider, Commit commit) {
  QObject::connect(slider, QOverload<int, bool>::of(&SliderWrapper::valueChanged), m_context,
                   [this, commit](int value, bool moving) { take(commit, value, moving); });
}

void SliderCommits::watch(SpinBoxWrapper *spin, Commit commit) {
  QObject::connect(spin, QOverload<int, bool>::of(&SpinBoxWrapper::valueChanged), m_context,
                   [this, commit](int value, bool moving) { take(commit, value, moving); });
}

void SliderCommits::commitPending() {
  commitUpTo(lastStepNumber);
}

void SliderCommits::take(const Commit &commit, int value, bool moving) {
  // The panel is showing the photo's value: nothing the user did.
  if (m_updateDepth > 0)
    return;
  const unsigned long long number = ++lastStepNumber;
  waitingSteps().push_back({this, number, commit, value, moving});
  QMetaObject::invokeMethod(
      m_context, [number] { commitUpTo(number); }, Qt::QueuedConnection);
}

ControlsUpdate::ControlsUpdate(SliderCommits &commits) : m_commits(commits) {
  const unsigned long long before = commits.m_updatesBegun;
  SliderCommits::commitPending();
  m_superseded = commits.m_updatesBegun != before;
  ++commits.m_updatesBegun;
  ++commits.m_updateDepth;
}

ControlsUpdate::~ControlsUpdate() {
  --m_commits.m_updateDepth;
}
