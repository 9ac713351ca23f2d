#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Private folders and outside programs for the benchmark programs that time outside tools beside our
// own code.
namespace benchsupport {

// A fresh private folder below /tmp named from prefix; empty when none can be made.
std::filesystem::path makePrivateFolder(const std::string &prefix);
// Removes the folder and all below it; nothing happens for an empty path or a folder that is gone.
void removeFolder(const std::filesystem::path &folder);

// Starts a program found on PATH without waiting for it; -1 when it cannot be started. A quiet
// program writes its standard output and errors to /dev/null.
pid_t startProgram(const std::vector<std::string> &arguments, bool quiet = false);
// Waits for a started program; true when it exited with status 0.
bool waitForProgram(pid_t program);
// Runs a program found on PATH and waits for it; true when it exits with status 0.
bool runProgram(const std::vector<std::string> &arguments, bool quiet = false);

// Whether an executable of that name is in one of PATH's folders; a name with a slash is a path.
bool haveProgram(const char *name);

// The kernel's high-water mark of this process's resident memory, in MiB, since the last resetPeak().
double peakResidentMiB();
void resetPeak();

// Debian's ImageMagick, by its full path so that no other program of that name on PATH stands in for it.
constexpr const char *kImageMagick = "/usr/bin/convert";
// A RawTherapee processing profile of automatic levels only, as its editor's "Auto Levels" sets them.
constexpr const char *kRawTherapeeAutoLevels =
    "[Version]\nAppVersion=5.9\nVersion=349\n\n[Exposure]\nAuto=true\nClip=0.02\n";

// The peers' commands on a JPEG: the codec round trip `djpeg | cjpeg -quality 90`, and RawTherapee's
// automatic levels at quality 90 through a profile holding kRawTherapeeAutoLevels.
std::vector<std::string> codecRoundTrip(const std::string &input, const std::string &output);
std::vector<std::string> rawTherapeeLevels(const std::string &input, const std::string &output,
                                           const std::string &profile);

} // namespace benchsupport
