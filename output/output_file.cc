#include "output/output_file.h"

#include "model/input_file.h"
#include "output/blocks.h"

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

void COutputFile::Write(std::string_view text) {
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) break;
    buffer.append(text.data() + start, lf - start);
    buffer += "\r\n";
    start = lf + 1;
  }
  buffer.append(text.data() + start, text.size() - start);
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args) {
  // Formatted straight behind what is buffered; a record's only line feed
  // is usually its last character, which simply becomes CR LF.
  const size_t start = buffer.size();
  FormatAppend(buffer, format, args);
  const size_t lf = buffer.find('\n', start);
  if (lf == buffer.size() - 1) {
    buffer.back() = '\r';
    buffer += '\n';
  } else if (lf != std::string::npos) {
    const std::string text = buffer.substr(start);
    buffer.resize(start);
    Write(text);
    return;
  }
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::WriteBytes(std::string_view text) {
  if (buffer.size() + text.size() > kBufferSize) Flush();
  if (text.size() >= kBufferSize) {
    if (file && !failed && std::fwrite(text.data(), 1, text.size(), file) != text.size()) failed = true;
    return;
  }
  buffer.append(text.data(), text.size());
}

void COutputFile::WriteBlocks(size_t count, const std::function<void(size_t, std::string&)>& format,
                              unsigned threads) {
  FormatBlocksInOrder(count, threads, format, [this](const std::string& text) { WriteBytes(text); });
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
