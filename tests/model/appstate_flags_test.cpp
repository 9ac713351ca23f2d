/*
 * Walks the shared AppStateManager through a table of setter calls and checks that each emits
 * faceStateChanged exactly once and leaves the expected pair of flags.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QObject>

#include "model/appstatemanager.h"

TEST(AppStateManager, EverySetterAnnouncesAndStoresTheFlags) {
  AppStateManager *state = AppStateManager::instance();
  ASSERT_EQ(state, AppStateManager::instance());
  // The instance is shared across the process, so the flags are reset first, before the counter is
  // connected.
  state->setFaceState(false, false, false);
  int announced = 0;
  QMetaObject::Connection connection =
      QObject::connect(state, &AppStateManager::faceStateChanged, [&announced]() { ++announced; });

  struct Step {
    std::function<void()> call;
    bool controlPoints;
    bool faceRects;
  };
  // Some rows set what is already set, as the last one does, and still expect an announcement.
  const Step steps[] = {
      {[state]() { state->setFaceState(true, true, false); }, true, false},
      // Turning the rectangles on through the face panel turns the control points off.
      {[state]() { state->setFaceState(true, false, true); }, false, true},
      {[state]() { state->setShowFaceRects(true); }, false, true},
      {[state]() { state->setShowFaceRects(false); }, false, false},
      {[state]() { state->setFaceState(true, true, false); }, true, false},
      {[state]() { state->setFaceState(true, true, false); }, true, false},
  };
  int step = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE(step++);
    int before = announced;
    s.call();
    EXPECT_EQ(announced, before + 1);
    EXPECT_EQ(state->showControlPoints(), s.controlPoints);
    EXPECT_EQ(state->showFaceRects(), s.faceRects);
  }
  // The manager outlives this test, while the lambda refers to a local counter, so the connection
  // must not stay behind.
  QObject::disconnect(connection);
}
