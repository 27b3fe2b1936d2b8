// SPDX-License-Identifier: GPL-3.0-or-later
// An output file: the text is buffered with every line feed turned into
// CR LF, so the bytes are the same on every platform, and the file replaces
// the one at its path whole or not at all.
#ifndef VELMARO_OUTPUT_OUTPUT_FILE_H
#define VELMARO_OUTPUT_OUTPUT_FILE_H

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/replacement.h"
#include "output/format.h"

class COutputFile {
 public:
  COutputFile() = default;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Starts the new file; the error says why the path cannot be written.
  std::optional<Error> Open(const std::filesystem::path& path);
  void Write(std::string_view text);
  // Writes bytes as they stand, their line ends included.
  void WriteBytes(std::string_view bytes);
  // Formats text as FormatAppend does and writes it.
  void WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args);
  // The same with a format read before.
  void WriteFormatted(const CFormat& format, std::initializer_list<FormatArg> args);
  // Nothing when every byte was written and the file took the path's
  // place, else the first reason it did not. Without it (a failure or an
  // exception on the way) the old file stays.
  std::optional<Error> Close();

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  // Room kept free for a row: a formatted row that needs more goes the
  // longer way, through a string.
  static constexpr size_t kRowRoom = 1024;

  // Copies bytes as they stand into the buffer, flushing it when full.
  void Put(std::string_view bytes);
  // Turns every line feed of the length bytes at the buffer's end into CR
  // LF; false when the buffer has no room for that.
  bool ExpandLineEnds(size_t length);
  void Flush();

  CReplacement file;
  std::unique_ptr<char[]> buffer;
  size_t used = 0;
  std::string scratch;
  bool open = false;
  std::optional<Error> failed;
};

#endif
