#pragma once

#include <string>

// True when both paths name the same existing file (same device and inode), whatever their spelling.
bool isSameFile(const std::string &first, const std::string &second);

// Writes a file through a temporary file of a unique name in the target's own folder, renamed over the
// target only by commit(). Until then the target is untouched; a replacer that is not committed removes
// its temporary file. When the target is a symbolic link, the file it points to is replaced.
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
  // Flushes the temporary file to disk, gives it the replaced file's permissions and renames it over the
  // target. False (temporary file removed) on any failure.
  bool commit(std::string *error = nullptr);
  // Removes the temporary file now.
  void discard();

private:
  std::string m_targetPath;
  std::string m_temporaryPath;
};
