#pragma once

// Threads started together are often left queued on their starter's processor for tens of milliseconds
// while another allowed one idles. A started thread can move itself beside its starter first.

// The processor `steps` places after the calling thread's among those it may run on, or -1 where it
// may run on only one.
int processorBeside(int steps);

// Moves the calling thread onto `processor` (from processorBeside), then lets it run wherever it could
// before. Does nothing for -1.
void moveOnto(int processor);
