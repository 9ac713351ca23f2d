/*
 * Creates and removes the tests' scratch folders and moves whole files between disk and memory as
 * raw bytes.
 */
#include "tests/support/tempdir.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    // The random number keeps processes apart and the counter keeps folders of one process apart.
    // A name already taken makes create_directory return false, and the next round tries another.
    const auto candidate = base / ("vtltest-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      m_path = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  // The error_code form does not throw on a failed removal, which would end the program from
  // inside a destructor.
  std::error_code error;
  std::filesystem::remove_all(m_path, error);
}

std::vector<unsigned char> readFileBytes(const std::string &path) {
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFileBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
