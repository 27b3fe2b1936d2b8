#include "output/output_file.h"

bool COutputFile::Open(const std::filesystem::path& path) {
  open = file.Begin(path);
  if (open) buffer.reserve(kBufferSize + 512);
  return open;
}

void COutputFile::ExpandLineEnds(size_t start) {
  size_t lf = buffer.find('\n', start);
  if (lf == std::string::npos) return;
  std::string text = buffer.substr(lf);
  buffer.resize(lf);
  for (char c : text) {
    if (c == '\n') buffer += '\r';
    buffer += c;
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
