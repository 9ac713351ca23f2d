#pragma once

// What a start found that may only hand its photos to a running instance.
enum class HandOver {
  // The command line asks for more than a hand-over, or the start must say why it cannot be one.
  NotTried,
  // No instance of the user runs to take the photos; an application object was made meanwhile, so the
  // rest of the start needs a fresh process.
  NobodyToJoin,
};

// Hands the photos of the command line to the user's running instance before anything of the windows,
// the engines or the display is loaded, and ends the process with the reply's code. Returns only when
// the start is no such hand-over or finds nobody to join; it then holds no lock and no channel.
HandOver handPhotosOver(int argc, char **argv);

// Logs the start's command line, as every start does once its role is known.
void logStart(int argc, char **argv);
