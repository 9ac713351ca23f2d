/*
 * Runs an outside tool on a copy in two halves, leaving the caller free between start and finish.
 * Both build the result's path from the folder and tool name, so they need the same arguments.
 */
#include "bench/quality/peerruns.h"

#include <cstdio>
#include <vector>

#include "bench/support/benchsupport.h"

namespace quality {

pid_t startPeer(const std::string &dir, const std::string &tool) {
  const std::string input = dir + "/in.png";
  const std::string output = dir + "/" + tool + ".png";
  // Otherwise an earlier copy's result could be read as this one's.
  std::remove(output.c_str());
  std::vector<std::string> command;
  if (tool == "imagemagick") {
    command = {benchsupport::kImageMagick, input, "-auto-level", "-auto-gamma", output};
  } else {
    command = {"rawtherapee-cli", "-q", "-Y", "-a", "-o", output, "-n", "-p", dir + "/auto.pp3", "-c", input};
  }
  return benchsupport::startProgram(command, true);
}

bool finishPeer(pid_t peer, const std::string &dir, const std::string &tool, Picture *out) {
  return benchsupport::waitForProgram(peer) && readPng(dir + "/" + tool + ".png", out);
}

} // namespace quality
