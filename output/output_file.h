// An output file: the text is buffered with every line feed turned into
// CR LF, so the bytes are the same on every platform, and the file replaces
// the one at its path whole or not at all.
#ifndef VELMARO_OUTPUT_OUTPUT_FILE_H
#define VELMARO_OUTPUT_OUTPUT_FILE_H

#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.h"
#include "output/format.h"

class COutputFile {
 public:
  COutputFile() = default;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Starts the new file; false when the path cannot be written.
  bool Open(const std::filesystem::path& path);
  void Write(std::string_view text);
  // Writes bytes as they stand, their line ends included.
  void WriteBytes(std::string_view bytes);
  // Formats text as FormatAppend does and writes it.
  void WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args);
  // The same with a format read before.
  void WriteFormatted(const CFormat& format, std::initializer_list<FormatArg> args);
  // True when every byte was written and the file took the path's place.
  // Without it (a failure or an exception on the way) the old file stays.
  bool Close();

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  // Turns every line feed from start on into CR LF.
  void ExpandLineEnds(size_t start);
  void Flush();

  CReplacement file;
  std::string buffer;
  bool open = false;
  bool failed = false;
};

#endif
