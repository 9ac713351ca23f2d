// A thread moved beside its starter runs there, and keeps every processor it was allowed: a thread
// left pinned could never be moved off a busy processor again.

#include <pthread.h>
#include <sched.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/base/threadplacement.h"

namespace {

cpu_set_t allowedOfThisThread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  pthread_getaffinity_np(pthread_self(), sizeof set, &set);
  return set;
}

TEST(ThreadPlacement, AMovedThreadRunsOnTheProcessorAndKeepsAllItWasAllowed) {
  const cpu_set_t before = allowedOfThisThread();
  if (CPU_COUNT(&before) < 2)
    GTEST_SKIP() << "needs two processors";
  std::thread([&before] {
    const int processor = processorBeside(1);
    ASSERT_TRUE(CPU_ISSET(processor, &before));
    ASSERT_NE(processor, sched_getcpu());
    moveOnto(processor);
    EXPECT_EQ(sched_getcpu(), processor);
    const cpu_set_t after = allowedOfThisThread();
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
  }).join();
}

TEST(ThreadPlacement, StepsWrapAroundTheAllowedProcessorsAndOneProcessorGivesNone) {
  const cpu_set_t before = allowedOfThisThread();
  if (CPU_COUNT(&before) < 2)
    GTEST_SKIP() << "needs two processors";
  std::thread([&before] {
    const int count = CPU_COUNT(&before);
    EXPECT_EQ(processorBeside(0), sched_getcpu());
    EXPECT_EQ(processorBeside(count), processorBeside(0));
    // Pinned to one processor (as under taskset with one core), there is nowhere to move.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    EXPECT_EQ(processorBeside(1), -1);
    moveOnto(-1);
    const cpu_set_t after = allowedOfThisThread();
    EXPECT_TRUE(CPU_EQUAL(&one, &after));
  }).join();
}

} // namespace
