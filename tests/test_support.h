// Shared fixtures of the unit tests of every layer: a scratch folder and
// reading a file whole.
#ifndef VELMARO_TESTS_TEST_SUPPORT_H
#define VELMARO_TESTS_TEST_SUPPORT_H

#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return dir; }
  // Writes bytes to a file in the folder and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path dir;
};

std::string ReadBytes(const std::filesystem::path& path);

#endif
