#pragma once

// The host-launched edition's start-up and modes; returns the process exit code.
int hostEditionMain(int argc, char **argv);
