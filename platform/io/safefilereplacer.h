#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which file a path names at one moment: device and inode, or nothing when the path names no file.
// The status change time tells a file from a later one that was given the freed inode number.
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changeSeconds = 0;
  std::int64_t changeNanoseconds = 0;
  bool operator==(const FileIdentity &other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           changeSeconds == other.changeSeconds && changeNanoseconds == other.changeNanoseconds;
  }
  bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

FileIdentity fileIdentity(const std::string &path);

// False when the file exists but may not be replaced: its owner's write bit is clear (honoured also for
// root, who could write it anyway) or the calling user has no write access.
bool isReplaceable(const std::string &path);

// True when both paths name the same existing file (same device and inode), whatever their spelling.
bool isSameFile(const std::string &first, const std::string &second);

// Writes a file through a temporary file of a unique name in the target's own folder, renamed over the
// target only by commit(). Until then the target is untouched; a replacer that is not committed removes
// its temporary file. When the target is a symbolic link, the file it points to is replaced.
// The temporary file is ".<name>.vtl-<host>-<pid>-<n>-<n>.tmp"; begin() removes those of the folder whose
// process, on this machine, no longer runs (left by a killed process), when they are the user's own
// regular files.
class SafeFileReplacer {
public:
  SafeFileReplacer() = default;
  ~SafeFileReplacer();
  SafeFileReplacer(const SafeFileReplacer &) = delete;
  SafeFileReplacer &operator=(const SafeFileReplacer &) = delete;

  // Creates the empty temporary file; false when the target's folder is missing or not writable.
  bool begin(const std::string &targetPath, std::string *error = nullptr);
  const std::string &temporaryPath() const { return m_temporaryPath; }
  const std::string &targetPath() const { return m_targetPath; }
  // The target must still be this file when committing (a file removed or replaced meanwhile is not
  // written back).
  void expectTarget(const FileIdentity &identity) {
    m_expected = identity;
    m_checkTarget = true;
  }
  struct Piece {
    const std::uint8_t *data;
    std::size_t size;
  };
  // Writes the whole file's bytes, piece after piece, into the temporary file in place of what it held.
  // False when they cannot all be written (the file system full, a size limit).
  bool write(const std::vector<Piece> &pieces, std::string *error = nullptr);
  // Flushes the temporary file to disk, gives it the replaced file's permissions and renames it over the
  // target. False (temporary file removed) on any failure.
  bool commit(std::string *error = nullptr);
  // Removes the temporary file now.
  void discard();

private:
  std::string m_targetPath;
  std::string m_temporaryPath;
  FileIdentity m_expected;
  bool m_checkTarget = false;
};
