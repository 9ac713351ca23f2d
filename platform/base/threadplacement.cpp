/*
 * Picks a processor from the calling thread's affinity mask and moves the thread there by
 * narrowing that mask for a moment.
 */
#include "platform/base/threadplacement.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <vector>

int processorBeside(int steps) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0)
    return -1;
  std::vector<int> processors;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed))
      processors.push_back(c);
  if (processors.size() < 2)
    return -1;
  const auto at = std::find(processors.begin(), processors.end(), sched_getcpu());
  const std::size_t here = at == processors.end() ? 0 : static_cast<std::size_t>(at - processors.begin());
  const std::size_t ahead = static_cast<std::size_t>(std::max(steps, 0));
  // Wraps round the allowed list: with 2, 5 and 7 allowed and the thread on 5, two steps give
  // index (1 + 2) % 3 = 0, processor 2.
  return processors[(here + ahead) % processors.size()];
}

void moveOnto(int processor) {
  if (processor < 0 || processor >= CPU_SETSIZE)
    return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0 || !CPU_ISSET(processor, &allowed))
    return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  // The narrow mask forces the move; restoring the old one at once keeps the thread from staying
  // pinned.
  if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0)
    pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
}
