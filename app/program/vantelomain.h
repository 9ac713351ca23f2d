#pragma once

// The standalone program's start-up, run and tear-down; returns the process exit code.
int vanteloMain(int argc, char **argv);

// The exit code of a second start whose files could not be handed to the running one.
constexpr int kForwardFailedExitCode = 3;
