#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Whole processes timed as a user meets them: wall time, processor time (user and system, the
// process's waited-for children included) and peak resident memory; and figures of a process that
// keeps running (the export server) read from /proc between its tasks.
namespace benchsupport {

struct ProcessRun {
  bool ok = false;      // started and exited with status 0
  double wall = 0.0;    // seconds
  double cpu = 0.0;     // processor seconds
  double peakMiB = 0.0; // resident high-water mark of the process (or its largest child)
};

// Runs the program found on PATH (a name with a slash is a path) and waits for it.
ProcessRun timeProcess(const std::vector<std::string> &arguments, bool quiet = true);

// Processor seconds a running process has used so far; negative when it cannot be read.
double processorSeconds(pid_t process);
// The resident high-water mark of a running process in MiB, and its reset (for processes of this user).
double peakResidentMiBOf(pid_t process);
void resetPeakOf(pid_t process);

// Median and minimum of a series (0 for an empty one).
struct Spread {
  double median = 0.0;
  double minimum = 0.0;
};
Spread spreadOf(std::vector<double> values);

} // namespace benchsupport
