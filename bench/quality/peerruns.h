#pragma once

#include <sys/types.h>

#include <string>

#include "bench/quality/qualitypicture.h"

namespace quality {

// Starts a peer ("imagemagick" or "rawtherapee") on the copy "in.png" of a worker's folder, RawTherapee
// with the folder's "auto.pp3"; the result is read by finishPeer.
pid_t startPeer(const std::string &dir, const std::string &tool);

bool finishPeer(pid_t peer, const std::string &dir, const std::string &tool, Picture *out);

} // namespace quality
