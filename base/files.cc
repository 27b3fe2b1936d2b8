#include "base/files.h"

#include <cstring>

#ifdef _WIN32
#include <share.h>
#endif

std::FILE* OpenFile(const std::filesystem::path& path, bool write) {
#ifdef _WIN32
  return _wfsopen(path.c_str(), write ? L"wb" : L"rb", _SH_DENYNO);
#else
  return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.u8string();
#else
  return path.native();
#endif
}

CInputFile::~CInputFile() {
  if (file) std::fclose(file);
}

bool CInputFile::Open(const std::filesystem::path& path) {
  file = OpenFile(path, false);
  if (!file) return false;
  buffer.resize(1 << 16);
  return true;
}

bool CInputFile::Fill() {
  if (eof || failed) return false;
  if (begin > 0) {
    std::memmove(buffer.data(), buffer.data() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == buffer.size()) buffer.resize(buffer.size() * 2);
  size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, file);
  end += got;
  if (got == 0) {
    if (std::ferror(file)) {
      failed = true;
    } else {
      eof = true;
      // Every byte of the file has been read: a final Ctrl-Z only marks
      // its end.
      if (end > begin && buffer[end - 1] == '\x1a') --end;
    }
    return false;
  }
  return true;
}

CInputFile::Status CInputFile::ReadLine(std::string& line) {
  size_t searched = begin;
  for (;;) {
    const char* start = buffer.data() + begin;
    const void* lf = std::memchr(buffer.data() + searched, '\n', end - searched);
    if (lf) {
      const char* stop = static_cast<const char*>(lf);
      line.assign(start, stop);
      begin = static_cast<size_t>(stop - buffer.data()) + 1;
      return Status::Line;
    }
    size_t scanned = end - begin;
    if (!Fill()) break;
    searched = begin + scanned;
  }
  if (failed) return Status::Error;
  if (begin == end) return Status::End;
  // The last line needs no line feed.
  line.assign(buffer.data() + begin, buffer.data() + end);
  begin = end;
  return Status::Line;
}
