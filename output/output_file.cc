#include "output/output_file.h"

#include "base/files.h"

COutputFile::~COutputFile() {
  // Reached without Close only while an exception passes: keep what was
  // written so far.
  if (file) {
    Flush();
    std::fclose(file);
  }
}

bool COutputFile::Open(const std::filesystem::path& path) {
  file = OpenFile(path, true);
  if (!file) return false;
  std::setvbuf(file, nullptr, _IONBF, 0);
  buffer.reserve(kBufferSize + 512);
  return true;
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

void COutputFile::WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args) {
  const size_t start = buffer.size();
  FormatAppend(buffer, format, args);
  ExpandLineEnds(start);
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::Flush() {
  if (!file || buffer.empty()) return;
  if (!failed && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) failed = true;
  buffer.clear();
}

bool COutputFile::Close() {
  if (!file) return false;
  Flush();
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  return !failed;
}
