#include "platform/io/safefilereplacer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

// This machine's name as it may stand in a file name; another machine's temporary files in a shared
// folder are never taken for stale ones, since its process numbers mean nothing here.
const std::string &hostTag() {
  static const std::string tag = [] {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
      return std::string("localhost");
    std::string text(name);
    for (char &c : text)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-'))
        c = '_';
    return text.substr(0, 64);
  }();
  return tag;
}

bool allDigits(const std::string &text) {
  return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Splits "<text>-<pid>-<counter>-<random>" from the right; false unless the three groups are numbers.
bool splitNumbers(const std::string &text, std::string *rest, std::string *pid) {
  std::size_t end = text.size();
  std::string groups[3];
  for (int i = 2; i >= 0; --i) {
    const std::size_t dash = i == 0 ? text.find_last_of(".-", end - 1) : text.rfind('-', end - 1);
    if (dash == std::string::npos || dash == 0)
      return false;
    groups[i] = text.substr(dash + 1, end - dash - 1);
    if (!allDigits(groups[i]))
      return false;
    end = dash;
  }
  *rest = text.substr(0, end + 1);
  *pid = groups[0];
  return true;
}

// The process number of a replacer's temporary file left in a folder, or 0 when the name is no such
// file or was made on another machine. Two forms: ".<name>.vtl-<host>-<pid>-<n>-<n>.tmp", and the
// earlier ".<name>.<pid>-<n>-<n>.tmp", which carried no machine name.
pid_t temporaryFileProcess(const std::string &fileName) {
  const std::string suffix = ".tmp";
  if (fileName.size() < 2 + suffix.size() || fileName[0] != '.' ||
      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  std::string rest;
  std::string pid;
  if (!splitNumbers(fileName.substr(0, fileName.size() - suffix.size()), &rest, &pid))
    return 0;
  // rest ends with the separator before the process number: '.' in the earlier form, '-' in this one.
  if (rest.back() == '-') {
    const std::string marker = ".vtl-";
    const std::size_t at = rest.rfind(marker);
    if (at == std::string::npos || at == 0 ||
        rest.compare(at + marker.size(), std::string::npos, hostTag() + "-") != 0)
      return 0;
  } else if (rest.size() < 3) {
    return 0;
  }
  if (pid.size() > 9)
    return 0;
  const long number = std::stol(pid);
  return number > 0 ? static_cast<pid_t>(number) : 0;
}

bool processRuns(pid_t pid) {
  // A process of another user answers EPERM: it runs.
  return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the temporary files in the folder that a replacer left when its process was killed: only
// the user's own regular files (never a link), and only of processes that no longer run.
void removeStaleTemporaryFiles(const std::string &folder) {
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0)
    return;
  const int listFd = ::dup(folderFd);
  DIR *list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (list == nullptr) {
    if (listFd >= 0)
      ::close(listFd);
    ::close(folderFd);
    return;
  }
  while (const dirent *entry = ::readdir(list)) {
    const std::string name = entry->d_name;
    const pid_t pid = temporaryFileProcess(name);
    if (pid == 0 || processRuns(pid))
      continue;
    struct stat status;
    if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
      continue;
    ::unlinkat(folderFd, name.c_str(), 0);
  }
  ::closedir(list);
  ::close(folderFd);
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
  removeStaleTemporaryFiles(folder.string());
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate =
        (folder / ("." + target.filename().string().substr(0, 120) + ".vtl-" + hostTag() + "-" +
                   std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                   std::to_string(seed()) + ".tmp"))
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

bool SafeFileReplacer::write(const std::vector<Piece> &pieces, std::string *error) {
  if (m_temporaryPath.empty()) {
    if (error)
      *error = "nothing to write into";
    return false;
  }
  const int fd = ::open(m_temporaryPath.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (error)
      *error = systemError("cannot open " + m_temporaryPath);
    return false;
  }
  for (const Piece &piece : pieces) {
    std::size_t done = 0;
    while (done < piece.size) {
      const ssize_t written = ::write(fd, piece.data + done, piece.size - done);
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0) {
        if (error)
          *error = systemError("cannot write " + m_temporaryPath);
        ::close(fd);
        return false;
      }
      done += static_cast<std::size_t>(written);
    }
  }
  if (::close(fd) != 0) {
    if (error)
      *error = systemError("cannot write " + m_temporaryPath);
    return false;
  }
  return true;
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
