#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system temporary folder, removed with everything in it on destruction.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &path() const { return m_path; }
  std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
  std::filesystem::path m_path;
};

std::vector<unsigned char> readFileBytes(const std::string &path);
bool writeFileBytes(const std::string &path, const std::vector<unsigned char> &bytes);
