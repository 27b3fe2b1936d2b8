// SPDX-License-Identifier: GPL-3.0-or-later
// Files and paths: the path as text, whether anything is at a path, and
// the input file read byte by byte.
#ifndef VELMARO_BASE_FILES_H
#define VELMARO_BASE_FILES_H

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// The path as UTF-8 text, exactly as the user gave it. On Windows a lone
// UTF-16 surrogate, which a name may hold but no UTF-8 text can, becomes
// U+FFFD (never an exception).
std::string PathText(const std::filesystem::path& path);

// Whether the path names anything in the file system: a file of any kind
// or mode, a folder, a link (even one that leads nowhere). Nothing is
// opened to find out.
bool PathExists(const std::filesystem::path& path);

// The input file, read one byte at a time through a buffer. It is opened
// for reading without denying other programs access to it.
class CInputFile {
 public:
  CInputFile() = default;
  ~CInputFile();
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  bool Open(const std::filesystem::path& path);

  static constexpr int kEnd = -1;    // no byte is left
  static constexpr int kError = -2;  // the file could not be read
  // The next byte (0 to 255), kEnd or kError. A Ctrl-Z that is the file's
  // very last byte is the old end-of-file mark and reads as kEnd.
  int Get() {
    if (pos == end && !Fill()) return failed ? kError : kEnd;
    const unsigned char c = static_cast<unsigned char>(buffer[pos++]);
    if (c == 0x1A && pos == end && !Fill()) return failed ? kError : kEnd;
    return c;
  }

 private:
  bool Fill();

  static constexpr size_t kBufferSize = 1 << 16;
  std::FILE* file = nullptr;
  // Left uninitialised: only the bytes a read put there are looked at,
  // and a batch of small files would otherwise clear 64 KiB for each.
  std::unique_ptr<char[]> buffer;
  size_t pos = 0, end = 0;
  bool failed = false;
};

#endif
