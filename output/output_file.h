// An output file written in binary mode: every line feed of the text
// becomes CR LF, so the bytes are the same on every platform. Write and
// close errors are remembered and reported by Close.
#ifndef VELMARO_OUTPUT_OUTPUT_FILE_H
#define VELMARO_OUTPUT_OUTPUT_FILE_H

#include <cstdio>
#include <filesystem>
#include <functional>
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
  // Formats text as FormatToBuffer does and writes it.
  void WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args);
  // Writes text whose lines already end in CR LF, as it stands.
  void WriteBytes(std::string_view text);
  // Writes the text of blocks [0, count) in their order; format(block,
  // text) appends the text of one block (its lines ending in CR LF) to an
  // empty string. A long output is formatted on worker threads, as
  // FormatBlocksInOrder does; the bytes are those of one thread.
  void WriteBlocks(size_t count, const std::function<void(size_t, std::string&)>& format,
                   unsigned threads = 0);
  // Hands what is buffered to the system.
  void Flush();
  // True when every byte was written and the file closed cleanly.
  bool Close();

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  std::FILE* file = nullptr;
  std::string buffer;
  bool failed = false;
};

#endif
