/*
 * Counts the entries of /proc/self/task, one for each thread of the process, and polls that count
 * until it has dropped to an expected value.
 */
#include "tests/faceengine/kit/threadcount.h"

#include <chrono>
#include <dirent.h>
#include <thread>

int threadCount() {
  int count = 0;
  if (DIR *tasks = opendir("/proc/self/task")) {
    // Skips the "." and ".." entries.
    while (dirent *entry = readdir(tasks))
      if (entry->d_name[0] != '.')
        ++count;
    closedir(tasks);
  }
  return count;
}

int settledThreadCount(int expected) {
  int count = threadCount();
  for (int tries = 0; tries < 2000 && count > expected; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = threadCount();
  }
  return count;
}
