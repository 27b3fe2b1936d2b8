// The input file, read line by line one byte per character. It is opened
// for reading without denying other programs access to it.
#ifndef VELMARO_MODEL_INPUT_FILE_H
#define VELMARO_MODEL_INPUT_FILE_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class CInputFile {
 public:
  CInputFile() = default;
  ~CInputFile();
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  bool Open(const std::filesystem::path& path);

  enum class Status { Line, End, Error };
  // The next line without its line feed. End when no line is left, Error
  // when the file could not be read.
  Status ReadLine(std::string& line);

 private:
  bool Fill();

  std::FILE* file = nullptr;
  std::vector<char> buffer;
  size_t begin = 0, end = 0;
  bool eof = false, failed = false;
};

// Opens a file with the platform's wide-path call where it has one.
std::FILE* OpenFile(const std::filesystem::path& path, bool write);

#endif
