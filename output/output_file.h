// An output file written in binary mode: every line feed of the text
// becomes CR LF, so the bytes are the same on every platform. Write and
// close errors are remembered and reported by Close.
#ifndef VELMARO_OUTPUT_OUTPUT_FILE_H
#define VELMARO_OUTPUT_OUTPUT_FILE_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "output/format.h"

class COutputFile {
 public:
  COutputFile() = default;
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Creates or truncates the file; false when it cannot be opened.
  bool Open(const std::filesystem::path& path);
  void Write(std::string_view text);
  // Formats text as FormatAppend does and writes it.
  void WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args);
  // Hands what is buffered to the system.
  void Flush();
  // True when every byte was written and the file closed cleanly.
  bool Close();

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  // Turns every line feed from start on into CR LF.
  void ExpandLineEnds(size_t start);

  std::FILE* file = nullptr;
  std::string buffer;
  bool failed = false;
};

#endif
