#include "platform/io/safefilereplacer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string systemError(const std::string &what) {
  return what + ": " + std::strerror(errno);
}

bool syncPath(const std::string &path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

} // namespace

bool isSameFile(const std::string &first, const std::string &second) {
  struct stat a;
  struct stat b;
  if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0)
    return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileIdentity fileIdentity(const std::string &path) {
  FileIdentity identity;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.changeSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
    identity.changeNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
  }
  return identity;
}

bool isReplaceable(const std::string &path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0)
    return true;
  return (status.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
}

SafeFileReplacer::~SafeFileReplacer() {
  discard();
}

bool SafeFileReplacer::begin(const std::string &targetPath, std::string *error) {
  discard();
  m_checkTarget = false;
  namespace fs = std::filesystem;
  std::error_code code;
  fs::path target(targetPath);
  // Replace the file a link points to, not the link.
  if (fs::is_symlink(fs::symlink_status(target, code))) {
    const fs::path resolved = fs::canonical(target, code);
    if (code) {
      if (error)
        *error = "cannot resolve " + targetPath;
      return false;
    }
    target = resolved;
  }
  fs::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  if (!fs::is_directory(folder, code)) {
    if (error)
      *error = "missing folder " + folder.string();
    return false;
  }
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate =
        (folder / ("." + target.filename().string().substr(0, 120) + "." + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++) + "-" + std::to_string(seed()) + ".tmp"))
            .string();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      m_targetPath = target.string();
      m_temporaryPath = candidate;
      return true;
    }
    if (errno != EEXIST) {
      if (error)
        *error = systemError("cannot create a file in " + folder.string());
      return false;
    }
  }
  if (error)
    *error = "no free temporary name in " + folder.string();
  return false;
}

bool SafeFileReplacer::commit(std::string *error) {
  if (m_temporaryPath.empty()) {
    if (error)
      *error = "nothing to commit";
    return false;
  }
  struct stat replaced;
  if (::stat(m_targetPath.c_str(), &replaced) == 0)
    ::chmod(m_temporaryPath.c_str(), replaced.st_mode & 07777);
  if (!syncPath(m_temporaryPath, O_RDONLY)) {
    if (error)
      *error = systemError("cannot flush " + m_temporaryPath);
    discard();
    return false;
  }
  // The window between this check and the rename is as short as the file system allows.
  if (m_checkTarget && fileIdentity(m_targetPath) != m_expected) {
    if (error)
      *error = m_expected.exists ? m_targetPath + " was removed or replaced while it was being written"
                                 : m_targetPath + " appeared while it was being written";
    discard();
    return false;
  }
  if (::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
    if (error)
      *error = systemError("cannot replace " + m_targetPath);
    discard();
    return false;
  }
  m_temporaryPath.clear();
  // The rename itself reaches the disk with the folder.
  const std::string folder = std::filesystem::path(m_targetPath).parent_path().string();
  syncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
  return true;
}

void SafeFileReplacer::discard() {
  if (!m_temporaryPath.empty()) {
    ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
  }
}
