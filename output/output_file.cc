// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/output_file.h"

#include <algorithm>
#include <cstring>

// Collects output in a buffer and passes it to a replacement file that Close commits. Plain text
// goes through Put, whereas a prepared format writes straight into the buffer's free end, where
// its line ends are expanded. Open must come before any writing, since it allocates the buffer.
// The first write error stays in failed until Close returns it instead of committing.
std::optional<Error> COutputFile::Open(const std::filesystem::path& path) {
  if (!buffer) buffer.reset(new char[kBufferSize + kRowRoom]);
  std::optional<Error> error = file.Begin(path);
  open = !error;
  return error;
}

void COutputFile::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t room = kBufferSize + kRowRoom - used;
    const size_t n = std::min(room, bytes.size());
    std::memcpy(buffer.get() + used, bytes.data(), n);
    used += n;
    bytes.remove_prefix(n);
    // Flushing at 65536 of the 66560 bytes leaves more than 1024 free after each Put.
    if (used >= kBufferSize) Flush();
  }
}

void COutputFile::Write(std::string_view text) {
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
    Put(text.substr(0, lf));
    Put("\r\n");
    text.remove_prefix(lf + 1);
  }
  Put(text);
}

void COutputFile::WriteBytes(std::string_view bytes) { Put(bytes); }

void COutputFile::WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args) {
  FormatToBuffer(scratch, format, args);
  Write(scratch);
}

void COutputFile::WriteFormatted(const CFormat& format, std::initializer_list<FormatArg> args) {
  if (used >= kBufferSize) Flush();
  const size_t room = kBufferSize + kRowRoom - used;
  const size_t length = format.Write(buffer.get() + used, room, args);
  // When this fails, used has not moved, so whatever was formatted there is simply overwritten.
  if (length <= room && ExpandLineEnds(length)) {
    if (used >= kBufferSize) Flush();
    return;
  }
  // Too long for the room: the whole row through a string.
  scratch.clear();
  format.Append(scratch, args);
  Write(scratch);
}

bool COutputFile::ExpandLineEnds(size_t length) {
  char* const start = buffer.get() + used;
  const size_t room = kBufferSize + kRowRoom - used;
  if (length == 0) return true;
  // A row: its one line feed is its last byte.
  if (start[length - 1] == '\n' && !std::memchr(start, '\n', length - 1)) {
    if (length + 1 > room) return false;
    start[length - 1] = '\r';
    start[length] = '\n';
    used += length + 1;
    return true;
  }
  const size_t feeds = static_cast<size_t>(std::count(start, start + length, '\n'));
  if (length + feeds > room) return false;
  // Moved back to front, each line feed taking a carriage return before it.
  size_t from = length, to = length + feeds;
  // Going backwards overwrites no unread byte. For "a\nb\n", from 4 and to 6 meet at 1, and "a"
  // stays in place.
  while (from > 0 && from != to) {
    const char c = start[--from];
    start[--to] = c;
    if (c == '\n') start[--to] = '\r';
  }
  used += length + feeds;
  return true;
}

void COutputFile::Flush() {
  // After a failure nothing more is written, but used still drops to 0 so that Put keeps finding
  // room.
  if (!failed) failed = file.Write(buffer.get(), used);
  used = 0;
}

std::optional<Error> COutputFile::Close() {
  // A file that never opened has nothing to commit, which Commit says.
  if (!open) return file.Commit();
  Flush();
  open = false;
  if (failed) return failed;
  return file.Commit();
}
