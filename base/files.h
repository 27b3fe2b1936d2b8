// Files and paths: opening a file by its wide path where the platform has
// one, the path as text, and the input file read line by line.
#ifndef VELMARO_BASE_FILES_H
#define VELMARO_BASE_FILES_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Opens a file in binary mode, for reading or for writing (created or
// truncated), without denying other programs access to it.
std::FILE* OpenFile(const std::filesystem::path& path, bool write);

// The path as UTF-8 text, exactly as the user gave it.
std::string PathText(const std::filesystem::path& path);

// The input file, read line by line one byte per character.
class CInputFile {
 public:
  CInputFile() = default;
  ~CInputFile();
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  bool Open(const std::filesystem::path& path);

  enum class Status { Line, End, Error };
  // The next line without its line feed. End when no line is left, Error
  // when the file could not be read. A Ctrl-Z that is the file's very last
  // byte is the old end-of-file mark and is not part of the text.
  Status ReadLine(std::string& line);

 private:
  bool Fill();

  std::FILE* file = nullptr;
  std::vector<char> buffer;
  size_t begin = 0, end = 0;
  bool eof = false, failed = false;
};

#endif
