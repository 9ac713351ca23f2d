/*
 * Measures child processes from outside and reads the counters of running ones from Linux's /proc.
 * timeProcess spawns a program, waits for it and takes processor time and peak memory from the
 * kernel's accounting of that child. The /proc functions work on a process that goes on running,
 * where resetPeakOf before a task lets peakResidentMiBOf show that task's peak. spreadOf condenses
 * repeated measurements.
 */
#include "bench/support/wholeprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char **environ;

namespace benchsupport {

ProcessRun timeProcess(const std::vector<std::string> &arguments, bool quiet) {
  ProcessRun run;
  if (arguments.empty())
    return run;
  // The pointers borrow the strings of `arguments`, which outlive the call. posix_spawn wants
  // non-const pointers but does not change the text, and the list must end with a null.
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0)
    return run;
  if (quiet) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The clock starts before the spawn, so the cost of launching the program is part of the wall
  // time.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  const bool started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  ::posix_spawn_file_actions_destroy(&actions);
  if (!started)
    return run;
  int status = 0;
  struct rusage usage {};
  // The child's usage includes the children it waited for (the stages of a shell pipeline).
  if (::wait4(child, &status, 0, &usage) != child)
    return run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  // Linux gives ru_maxrss in KiB.
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // Only a normal exit has a status to compare, so a program ended by a signal is not ok. Its
  // times and peak are filled in all the same.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

double processorSeconds(pid_t process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::string text;
  if (!std::getline(file, text))
    return -1.0;
  // Fields after the command name, which is in parentheses and may hold spaces.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos)
    return -1.0;
  // Skipping the parenthesis and the space after it puts the stream at field 3, which is why the
  // count below starts there. Fields 14 and 15 are the user and system time.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double user = 0.0, system = 0.0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14)
      user = std::atof(field.c_str());
    if (i == 15)
      system = std::atof(field.c_str());
  }
  // Both times are in clock ticks: at 100 ticks a second, 200 + 50 ticks are 2.5 seconds.
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double peakResidentMiBOf(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  // The line reads like "VmHWM:   20480 kB". atof skips the spaces and stops at the unit, so this
  // gives 20 MiB.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::atof(line.c_str() + 6) / 1024.0;
  return 0.0;
}

void resetPeakOf(pid_t process) {
  // Writing 5 sets the high-water mark back to the current resident size, not to zero.
  std::ofstream("/proc/" + std::to_string(process) + "/clear_refs") << "5";
}

Spread spreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty())
    return s;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even count takes the mean of the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and
  // gives 2.5.
  s.median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  s.minimum = values.front();
  return s;
}

} // namespace benchsupport
