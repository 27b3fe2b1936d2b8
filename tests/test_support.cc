// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>

// Gives the tests scratch folders, whole-file reading and writing, and temporary environment
// variables. Both classes undo their work in the destructor, so a test that stops early still
// cleans up. Files are opened in binary mode, which keeps CR LF as written.
CScratchDir::CScratchDir() {
  static std::atomic<int> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  dir = std::filesystem::temp_directory_path() /
        ("velmaro-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
}

CScratchDir::~CScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::filesystem::path CScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = dir / std::filesystem::u8path(name);
  WriteFile(file, bytes);
  return file;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CEnvironmentOverride::CEnvironmentOverride(const char* name, const char* value) : name(name) {
  // Copied at once, since setting the variable may invalidate getenv's pointer. An unset variable
  // leaves saved empty, which the destructor turns into a removal.
  if (const char* before = std::getenv(name)) saved = before;
  Set(value);
}

CEnvironmentOverride::~CEnvironmentOverride() { Set(saved ? saved->c_str() : nullptr); }

void CEnvironmentOverride::Set(const char* value) const {
#ifdef _WIN32
  // An empty value removes the variable.
  _putenv_s(name.c_str(), value ? value : "");
#else
  if (value)
    setenv(name.c_str(), value, 1);
  else
    unsetenv(name.c_str());
#endif
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the state is tested, because buffered bytes may fail to reach the disk only now.
  out.close();
  return static_cast<bool>(out);
}
