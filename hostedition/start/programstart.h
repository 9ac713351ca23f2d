#pragma once

// The host-launched edition's process: a start that only hands photos to the running instance does so
// with the channel alone; every other start loads the rest of the program (the windows, the export
// server and the engines' platform) from the module beside the executable and runs it.
int startHostEdition(int argc, char **argv);
