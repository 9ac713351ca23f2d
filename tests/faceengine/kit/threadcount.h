#pragma once

// The threads of this process, from /proc.
int threadCount();

// The count once it is down to expected, or after two seconds: a joined thread can stay listed for a
// moment while the kernel reaps it, a thread that was never joined stays for good.
int settledThreadCount(int expected);
