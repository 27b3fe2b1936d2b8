#include "output/output_file.h"

#include <algorithm>

bool COutputFile::Open(const std::filesystem::path& path) {
  open = file.Begin(path);
  if (open) buffer.reserve(kBufferSize + 512);
  return open;
}

void COutputFile::ExpandLineEnds(size_t start) {
  const std::string_view added = std::string_view(buffer).substr(start);
  size_t lf = added.find('\n');
  if (lf == std::string_view::npos) return;
  // A row: one line feed, its last byte.
  if (lf + 1 == added.size()) {
    buffer.back() = '\r';
    buffer += '\n';
    return;
  }
  const size_t feeds = static_cast<size_t>(std::count(added.begin() + static_cast<std::ptrdiff_t>(lf),
                                                      added.end(), '\n'));
  // Moved back to front within the buffer itself, each line feed taking a
  // carriage return before it.
  size_t from = buffer.size(), to = buffer.size() + feeds;
  buffer.resize(to);
  const size_t first = start + lf;
  while (from > first) {
    const char c = buffer[--from];
    buffer[--to] = c;
    if (c == '\n') buffer[--to] = '\r';
  }
}

void COutputFile::Write(std::string_view text) {
  const size_t start = buffer.size();
  buffer += text;
  ExpandLineEnds(start);
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::WriteBytes(std::string_view bytes) {
  buffer += bytes;
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args) {
  const size_t start = buffer.size();
  FormatAppend(buffer, format, args);
  ExpandLineEnds(start);
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::WriteFormatted(const CFormat& format, std::initializer_list<FormatArg> args) {
  const size_t start = buffer.size();
  format.Append(buffer, args);
  ExpandLineEnds(start);
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::Flush() {
  if (!failed && !file.Write(buffer.data(), buffer.size())) failed = true;
  buffer.clear();
}

bool COutputFile::Close() {
  if (!open) return false;
  Flush();
  open = false;
  return !failed && file.Commit();
}
